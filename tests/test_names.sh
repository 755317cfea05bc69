#!/usr/bin/env bash
# Every CTest name must say what its case tests and stay the same from build to build: no
# printed parameter (gtest's "GetParam() = ..." with raw bytes), no bare case number.
#   test_names.sh BUILD_DIR
set -euo pipefail
names=$(ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -z "$names" ]; then
  echo "test_names: $1: no tests listed" >&2
  exit 1
fi
bad=$(grep -E 'GetParam|object <|#|/[0-9]+$' <<< "$names" || true)
if [ -n "$bad" ]; then
  echo "test_names: $(wc -l <<< "$bad") test names carry a parameter's bytes or a bare number:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "test_names: $(wc -l <<< "$names") test names, each named by what it tests"
