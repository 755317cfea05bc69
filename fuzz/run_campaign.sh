#!/usr/bin/env bash
# The long fuzzing campaign: targets side by side on many cores, each job writing its log, new
# inputs going into a working corpus beside the seed corpus, findings into the run's findings/.
# At the end it prints the executions of every job and their sum for each target.
#
#   fuzz/run_campaign.sh BUILD_DIR SECONDS TARGET:JOBS[:RUNS]...
#   e.g. fuzz/run_campaign.sh build-fuzz 3600 fuzz_pack:3 fuzz_png:2:50000000
#
# Each job fuzzes for SECONDS, or until it has run RUNS inputs when that comes first.
#
# BUILD_DIR is configured with clang and the sanitizers when it does not exist yet. The working
# corpora stay in BUILD_DIR/fuzz/campaign/TARGET/corpus, so a later campaign starts from them.
# Each run keeps its logs and findings in a folder of its own, TARGET/run-TIME-PID, so several
# runs of one target, side by side or one after another, share the corpus and keep their records.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 BUILD_DIR SECONDS TARGET:JOBS[:RUNS]..." >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$1
seconds=$2
shift 2
# shellcheck source=fuzz/targets.sh
. "$here/targets.sh"

targets=()
declare -A jobs runs
for request in "$@"; do
  target=${request%%:*}
  if [ -z "${FUZZ_MAX_LEN[$target]:-}" ] || [[ ! "${request#*:}" =~ ^[1-9][0-9]*(:[1-9][0-9]*)?$ ]]; then
    echo "$0: '$request': want TARGET:JOBS[:RUNS] with one of: ${FUZZ_TARGETS[*]}" >&2
    exit 2
  fi
  targets+=("$target")
  counts=${request#*:}
  jobs[$target]=${counts%%:*}
  runs[$target]=-1  # libFuzzer's "no limit"
  if [[ "$counts" == *:* ]]; then runs[$target]=${counts#*:}; fi
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSANITIZE=address,undefined -DFUZZ=ON
else
  cmake "$build" > /dev/null  # targets added since the last configure
fi
cmake --build "$build" -j4 --target "${targets[@]}" fuzz_corpus
build=$(cd "$build" && pwd)
campaign=$build/fuzz/campaign
run=run-$(date -u +%Y%m%d-%H%M%S)-$$

# One target: its jobs run in the run's own folder so their logs (fuzz-N.log) stay apart.
run_target() {
  local target=$1
  local dir=$campaign/$target
  mkdir -p "$dir/corpus" "$dir/$run/findings"
  (cd "$dir/$run" && "$build/fuzz/$target" -jobs="${jobs[$target]}" -workers="${jobs[$target]}" \
      -max_total_time="$seconds" -runs="${runs[$target]}" -max_len="${FUZZ_MAX_LEN[$target]}" -timeout=1 \
      -malloc_limit_mb=256 -rss_limit_mb=2048 -print_final_stats=1 ${FUZZ_FLAGS[$target]:-} \
      -artifact_prefix="$dir/$run/findings/" "$dir/corpus" "$build/fuzz/corpus/$target" \
      > "$dir/$run/driver.log" 2>&1) &
}

echo "campaign: $seconds s; $*; started $(date -u '+%F %T') UTC; logs in $campaign/TARGET/$run"
for target in "${targets[@]}"; do run_target "$target"; done
wait

status=0
for target in "${targets[@]}"; do
  total=0
  for log in "$campaign/$target/$run"/fuzz-*.log; do
    executed=$(grep -a 'stat::number_of_executed_units' "$log" | tail -1 | awk '{print $2}')
    executed=${executed:-0}
    echo "$target $(basename "$log"): $executed executions; $(grep -a -E '^#[0-9]+' "$log" | tail -1)"
    total=$((total + executed))
  done
  findings=$(find "$campaign/$target/$run/findings" -type f | wc -l)
  failed=$(grep -c -E 'exited with exit code [1-9]' "$campaign/$target/$run/driver.log" || true)
  echo "$target: total executions: $total; findings: $findings; jobs that failed: $failed"
  if [ "$findings" -ne 0 ] || [ "$failed" -ne 0 ]; then status=1; fi
done
echo "campaign ended $(date -u '+%F %T') UTC"
exit "$status"
