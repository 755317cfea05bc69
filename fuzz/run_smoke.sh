#!/usr/bin/env bash
# The fuzzing smoke test for CI: replays the seed corpora and every hostile fixture through the
# fuzz targets under the sanitizers, then fuzzes each target for a short time box.
#
#   fuzz/run_smoke.sh BUILD_DIR [SECONDS]
#
# BUILD_DIR is configured with clang, -DSANITIZE=address,undefined and -DFUZZ=ON (the script
# configures it so when it does not exist). Exits non-zero on any finding.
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

echo "== replaying the seed corpora and the hostile fixtures"
for target in "${FUZZ_TARGETS[@]}"; do
  mapfile -t dirs < <(seeds "$target")
  "$build/fuzz/$target" "${flags[@]}" ${FUZZ_FLAGS[$target]:-} -runs=0 "${dirs[@]}"
done

# On CI's two cores the targets take turns two at a time.
echo "== fuzzing each target for $seconds s"
status=0
pids=()
fuzzed=()
for target in "${FUZZ_TARGETS[@]}"; do
  fuzzed+=("$target")
  mapfile -t dirs < <(seeds "$target")
  mkdir -p "$work/$target"
  "$build/fuzz/$target" "${flags[@]}" ${FUZZ_FLAGS[$target]:-} -max_total_time="$seconds" \
    -max_len="${FUZZ_MAX_LEN[$target]}" "$work/$target" "${dirs[@]}" \
    > "$work/$target.log" 2>&1 &
  pids+=($!)
  if [ "${#pids[@]}" -eq 2 ]; then
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    pids=()
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for target in "${fuzzed[@]}"; do
  echo "$target: $(grep -a -E '^#[0-9]+' "$work/$target.log" | tail -1)"
done
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
  for target in "${fuzzed[@]}"; do tail -40 "$work/$target.log"; done
  echo "fuzz smoke: FINDING (inputs kept in $build/fuzz/smoke_findings)" >&2
  mkdir -p "$build/fuzz/smoke_findings"
  cp -r "$work/findings/." "$build/fuzz/smoke_findings/"
  exit 1
fi
echo "fuzz smoke: no finding"
