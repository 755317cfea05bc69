#!/usr/bin/env bash
# The long fuzzing campaign: both targets side by side on many cores, each job writing its log,
# new inputs going into a working corpus beside the seed corpus, findings into findings/.
# At the end it prints the executions of every job and their sum.
#
#   fuzz/run_campaign.sh [BUILD_DIR] [SECONDS] [FRAME_BODY_JOBS] [FLIC_FILE_JOBS]
#
# BUILD_DIR defaults to build-fuzz beside this script's folder and is configured with clang and
# the sanitizers when it does not exist yet.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-fuzz}
seconds=${2:-3600}
body_jobs=${3:-9}
file_jobs=${4:-3}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSANITIZE=address,undefined -DFUZZ=ON
fi
cmake --build "$build" -j"$(nproc)" --target fuzz_flic_file fuzz_frame_body fuzz_corpus
build=$(cd "$build" && pwd)

campaign=$build/fuzz/campaign
mkdir -p "$campaign"

# One target: its jobs run in the target's own folder so their logs (fuzz-N.log) stay apart.
run_target() {
  local target=$1 jobs=$2 max_len=$3
  local dir=$campaign/$target
  mkdir -p "$dir/corpus" "$dir/findings"
  (cd "$dir" && "$build/fuzz/$target" -jobs="$jobs" -workers="$jobs" \
      -max_total_time="$seconds" -max_len="$max_len" -timeout=1 -malloc_limit_mb=256 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
      "$dir/corpus" "$build/fuzz/corpus/$target" > "$dir/driver.log" 2>&1) &
}

echo "campaign: $seconds s, $body_jobs fuzz_frame_body jobs, $file_jobs fuzz_flic_file jobs"
run_target fuzz_frame_body "$body_jobs" 8192
run_target fuzz_flic_file "$file_jobs" 16384
wait

# Each job's last progress line carries its execution count (#N); the final stats say it too.
total=0
for target in fuzz_frame_body fuzz_flic_file; do
  for log in "$campaign/$target"/fuzz-*.log; do
    runs=$(grep -a 'stat::number_of_executed_units' "$log" | tail -1 | awk '{print $2}')
    runs=${runs:-0}
    echo "$target $(basename "$log"): $runs executions; $(grep -a -E '^#[0-9]+' "$log" | tail -1)"
    total=$((total + runs))
  done
done
findings=$(find "$campaign" -path '*/findings/*' -type f | wc -l)
failed_jobs=$(cat "$campaign"/*/driver.log | grep -c -E 'exited with exit code [1-9]' || true)
echo "total executions: $total"
echo "findings: $findings; jobs that failed: $failed_jobs"
[ "$findings" -eq 0 ] && [ "$failed_jobs" -eq 0 ]
