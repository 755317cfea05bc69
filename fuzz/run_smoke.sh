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
cmake --build "$build" -j"$(nproc)" \
  --target fuzz_flic_file fuzz_frame_body fuzz_corpus write_hostile_fixtures
build=$(cd "$build" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/hostile" "$work/fuzz_flic_file" "$work/fuzz_frame_body" "$work/findings"
"$build/tests/hostile/write_hostile_fixtures" "$work/hostile"

flags=(-timeout=5 -malloc_limit_mb=256 -rss_limit_mb=2048 -artifact_prefix="$work/findings/")

echo "== replaying the seed corpora and the hostile fixtures"
"$build/fuzz/fuzz_flic_file" "${flags[@]}" -runs=0 "$build/fuzz/corpus/fuzz_flic_file" "$work/hostile"
"$build/fuzz/fuzz_frame_body" "${flags[@]}" -runs=0 "$build/fuzz/corpus/fuzz_frame_body"

echo "== fuzzing each target for $seconds s"
status=0
pids=()
"$build/fuzz/fuzz_flic_file" "${flags[@]}" -max_total_time="$seconds" -max_len=16384 \
  "$work/fuzz_flic_file" "$build/fuzz/corpus/fuzz_flic_file" "$work/hostile" \
  > "$work/fuzz_flic_file.log" 2>&1 &
pids+=($!)
"$build/fuzz/fuzz_frame_body" "${flags[@]}" -max_total_time="$seconds" -max_len=8192 \
  "$work/fuzz_frame_body" "$build/fuzz/corpus/fuzz_frame_body" \
  > "$work/fuzz_frame_body.log" 2>&1 &
pids+=($!)
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for target in fuzz_flic_file fuzz_frame_body; do
  echo "$target: $(grep -a -E '^#[0-9]+' "$work/$target.log" | tail -1)"
done
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
  for target in fuzz_flic_file fuzz_frame_body; do tail -40 "$work/$target.log"; done
  echo "fuzz smoke: FINDING (inputs kept in $build/fuzz/smoke_findings)" >&2
  mkdir -p "$build/fuzz/smoke_findings"
  cp -r "$work/findings/." "$build/fuzz/smoke_findings/"
  exit 1
fi
echo "fuzz smoke: no finding"
