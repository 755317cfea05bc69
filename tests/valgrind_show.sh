#!/usr/bin/env bash
# The whole show, headless on the virtual clock, under valgrind: no invalid access and no leak
# (definite, indirect or possible) may be reported.
#
#   tests/valgrind_show.sh BUILD_DIR
#
# BUILD_DIR is a build without sanitizers (valgrind cannot run a sanitized program); flictool
# and glimmerhold are built there first.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
if grep -q '^SANITIZE:STRING=.\+' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "$0: $build is built with sanitizers; valgrind needs a plain build" >&2
  exit 2
fi
cmake --build "$build" -j"$(nproc)" --target flictool glimmerhold

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
valgrind --leak-check=full --show-leak-kinds=definite,indirect,possible \
  --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=1 --track-fds=no \
  --log-file="$out/valgrind.log" \
  "$build/flictool" capture "$out/show" --no-stills || status=$?
cat "$out/valgrind.log"
if [ "$status" -ne 0 ]; then
  echo "valgrind show: FAILED (exit status $status)" >&2
  exit 1
fi
# The show must really have run to its credits, not stopped early.
if ! grep -q "Coding by" "$out/show/screen.txt"; then
  echo "valgrind show: the show did not reach its credits" >&2
  exit 1
fi
echo "valgrind show: clean"
