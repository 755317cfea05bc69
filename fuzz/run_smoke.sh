#!/usr/bin/env bash
# The fuzzing smoke test for CI: replays the seed corpora and every hostile fixture through the
# fuzz targets under the sanitizers, then fuzzes each target for a short time box. The targets
# run side by side, as many at a time as this process has cores (nproc).
#
#   fuzz/run_smoke.sh BUILD_DIR [SECONDS]
#
# BUILD_DIR is a clang build with -DFUZZ=ON and sanitizers: CI's own clang sanitizer build, or
# one this script configures (-DSANITIZE=address,undefined) when BUILD_DIR does not exist.
# Exits non-zero on any finding.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$1
seconds=${2:-30}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSANITIZE=address,undefined -DFUZZ=ON
else
  cmake "$build" > /dev/null  # folders added since the last configure
fi
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [ "$(cache_value FUZZ)" != ON ] || [[ "$(cache_value CMAKE_CXX_COMPILER)" != *clang* ]] \
   || [ -z "$(cache_value SANITIZE)" ]; then
  echo "$0: $build is not a clang build with -DFUZZ=ON and sanitizers" >&2
  exit 2
fi
# shellcheck source=fuzz/targets.sh
. "$here/targets.sh"
cmake --build "$build" -j"$(nproc)" --target "${FUZZ_TARGETS[@]}" fuzz_corpus write_hostile_fixtures
build=$(cd "$build" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/hostile" "$work/findings"
"$build/tests/hostile/write_hostile_fixtures" "$work/hostile"

flags=(-timeout=5 -malloc_limit_mb=256 -rss_limit_mb=2048 -artifact_prefix="$work/findings/")

# The seed folders of a target; the hostile flics are seeds of both flic readers too.
seeds() {
  echo "$build/fuzz/corpus/$1"
  if [ "$1" = fuzz_flic_file ] || [ "$1" = fuzz_flic_reader ]; then echo "$work/hostile"; fi
}

# Runs of the targets in the background, never more at a time than there are cores; each
# writes its log, and a run that ends non-zero is named in `failed`.
slots=$(nproc)
declare -A running=()
failed=()
reap_one() {
  local pid=
  if ! wait -n -p pid "${!running[@]}"; then failed+=("${running[$pid]}"); fi
  unset "running[$pid]"
}
start() {  # NAME LOG COMMAND...
  while [ "${#running[@]}" -ge "$slots" ]; do reap_one; done
  local name=$1 log=$2
  shift 2
  "$@" > "$log" 2>&1 &
  running[$!]=$name
}
reap_all() { while [ "${#running[@]}" -gt 0 ]; do reap_one; done; }
# Each target's last status line (inputs run, coverage) from its logs ending in LOG_SUFFIX.
summary() {  # LOG_SUFFIX
  for target in "${FUZZ_TARGETS[@]}"; do
    echo "$target: $(grep -a -E '^#[0-9]+' "$work/$target$1" | tail -1)"
  done
}
# Every failed run's log and one line naming it, then the findings kept; exits 1.
report_findings() {  # WHAT LOG_SUFFIX
  for target in "${failed[@]}"; do tail -40 "$work/$target$2"; done
  for target in "${failed[@]}"; do echo "fuzz smoke: $target: $1 failed (log above)" >&2; done
  if [ -n "$(ls -A "$work/findings")" ]; then
    echo "fuzz smoke: FINDING (inputs kept in $build/fuzz/smoke_findings)" >&2
    mkdir -p "$build/fuzz/smoke_findings"
    cp -r "$work/findings/." "$build/fuzz/smoke_findings/"
  fi
  exit 1
}

echo "== replaying the seed corpora and the hostile fixtures, $slots at a time"
for target in "${FUZZ_TARGETS[@]}"; do
  mapfile -t dirs < <(seeds "$target")
  start "$target" "$work/$target.replay.log" \
    "$build/fuzz/$target" "${flags[@]}" ${FUZZ_FLAGS[$target]:-} -runs=0 "${dirs[@]}"
done
reap_all
summary .replay.log
if [ "${#failed[@]}" -gt 0 ] || [ -n "$(ls -A "$work/findings")" ]; then report_findings replay .replay.log; fi

echo "== fuzzing each target for $seconds s, $slots at a time"
for target in "${FUZZ_TARGETS[@]}"; do
  mapfile -t dirs < <(seeds "$target")
  mkdir -p "$work/$target"
  start "$target" "$work/$target.log" \
    "$build/fuzz/$target" "${flags[@]}" ${FUZZ_FLAGS[$target]:-} -max_total_time="$seconds" \
    -max_len="${FUZZ_MAX_LEN[$target]}" "$work/$target" "${dirs[@]}"
done
reap_all
summary .log
if [ "${#failed[@]}" -gt 0 ] || [ -n "$(ls -A "$work/findings")" ]; then report_findings fuzzing .log; fi
echo "fuzz smoke: no finding"
