#!/bin/sh
# Runs one flictool command that must fail: it has to exit non-zero, print exactly one line on
# standard error, matching REGEX, and leave no output behind: each --absent path must not exist
# afterwards (it is removed first), each --kept file must be unchanged, each --size file must hold
# exactly that many bytes (it is removed first too). --status N asks for that exit status exactly
# (2 for a usage error). --says REGEX asks standard output for a line that matches. --input PATH
# is the command's standard input (else /dev/null).
#
#   expect_failure.sh REGEX [--status N] [--absent PATH]... [--kept PATH]... [--size PATH BYTES]...
#                     [--says REGEX] [--input PATH] -- COMMAND ARGS...
set -u
regex=$1
shift
absent=""
kept=""
sized=""
want_status=""
says=""
input=/dev/null
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --absent) rm -rf "$2"; absent="$absent $2"; shift 2 ;;
    --kept) kept="$kept $2:$(cksum < "$2" | tr " " _)"; shift 2 ;;
    --size) rm -rf "$2"; sized="$sized $2:$3"; shift 3 ;;
    --status) want_status=$2; shift 2 ;;
    --says) says=$2; shift 2 ;;
    --input) input=$2; shift 2 ;;
    *) echo "expect_failure.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
shift
errors=$(mktemp)
output=$(mktemp)
"$@" < "$input" > "$output" 2> "$errors"
status=$?
fail=0
if [ "$status" -eq 0 ]; then
  echo "FAIL: exit status 0 for a command that should fail"; fail=1
elif [ -n "$want_status" ] && [ "$status" -ne "$want_status" ]; then
  echo "FAIL: exit status $status, want $want_status"; fail=1
fi
lines=$(wc -l < "$errors")
if [ "$lines" -ne 1 ]; then
  echo "FAIL: $lines lines on standard error, want one:"; cat "$errors"; fail=1
elif ! grep -E -q -e "$regex" "$errors"; then
  echo "FAIL: the message does not say /$regex/:"; cat "$errors"; fail=1
else
  echo "message: $(cat "$errors")"
fi
if [ -n "$says" ] && ! grep -E -q -e "$says" "$output"; then
  echo "FAIL: standard output does not say /$says/:"; head -c 2000 "$output"; fail=1
fi
for path in $absent; do
  if [ -e "$path" ]; then echo "FAIL: $path was written"; fail=1; fi
done
for entry in $sized; do
  path=${entry%%:*}
  if [ "$(wc -c < "$path" 2>/dev/null)" != "${entry#*:}" ]; then
    echo "FAIL: $path does not hold ${entry#*:} bytes"; fail=1
  fi
done
for entry in $kept; do
  path=${entry%%:*}
  if [ "$(cksum < "$path" | tr " " _)" != "${entry#*:}" ]; then echo "FAIL: $path was changed"; fail=1; fi
done
rm -f "$errors" "$output"
exit $fail
