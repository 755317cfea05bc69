#!/bin/sh
# Runs one command that must succeed: exit status 0, standard output matching REGEX, and each
# --made PATH present afterwards (it is removed first).
#
#   expect_success.sh REGEX [--made PATH]... -- COMMAND ARGS...
set -u
regex=$1
shift
made=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --made) rm -rf "$2"; made="$made $2"; shift 2 ;;
    *) echo "expect_success.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
shift
output=$(mktemp)
"$@" < /dev/null > "$output" 2>&1
status=$?
fail=0
if [ "$status" -ne 0 ]; then
  echo "FAIL: exit status $status:"; cat "$output"; fail=1
elif ! grep -E -q -e "$regex" "$output"; then
  echo "FAIL: the output does not say /$regex/:"; cat "$output"; fail=1
else
  echo "output: $(head -c 300 "$output")"
fi
for path in $made; do
  if [ ! -e "$path" ]; then echo "FAIL: $path was not written"; fail=1; fi
done
rm -f "$output"
exit $fail
