#!/bin/sh
# include_probe.sh COMPILER FLAGS SOURCE_ROOT LIBRARY HEADER allowed|refused WORK
# Compiles a source that includes HEADER, with the include path and definitions that LIBRARY's
# own sources get (FLAGS: one a line, written by the build), and checks the outcome. "allowed"
# must compile; "refused" must fail, and for want of HEADER alone: a probe that fails for any
# other reason, or names a header the tree does not have, proves nothing and fails itself.
set -eu
compiler=$1 flags=$2 root=$3 library=$4 header=$5 expect=$6 work=$7
if [ ! -f "$root/$header" ]; then
  echo "include_probe: $header: no such header in $root, so the probe would prove nothing" >&2
  exit 1
fi
mkdir -p "$work"
probe=$work/probe.cpp
output=$work/output.txt
printf '#include "%s"\n' "$header" > "$probe"
set --
while IFS= read -r flag; do
  if [ -n "$flag" ]; then set -- "$@" "$flag"; fi
done < "$flags"
if "$compiler" -std=c++20 -fsyntax-only "$@" "$probe" > "$output" 2>&1; then
  compiled=yes
else
  compiled=no
fi
case $expect,$compiled in
  allowed,yes)
    echo "include_probe: $library includes $header, as layers.txt allows" ;;
  allowed,no)
    echo "include_probe: $library cannot include $header, which layers.txt allows:" >&2
    cat "$output" >&2
    exit 1 ;;
  refused,yes)
    echo "include_probe: $library compiles an include of $header, which layers.txt does not allow" >&2
    exit 1 ;;
  refused,no)
    # gcc: "HEADER: No such file or directory"; clang: "'HEADER' file not found".
    if grep -q -F -e "$header: No such file or directory" -e "'$header' file not found" "$output"; then
      echo "include_probe: $library cannot include $header: the compiler finds no such header"
    else
      echo "include_probe: $library fails on $header, but not for want of the header:" >&2
      cat "$output" >&2
      exit 1
    fi ;;
  *)
    echo "include_probe: expected 'allowed' or 'refused', not '$expect'" >&2
    exit 2 ;;
esac
