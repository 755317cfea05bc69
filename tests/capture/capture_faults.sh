#!/usr/bin/env bash
# The capture command when its recording cannot be written: each case ends with status 1, one
# line on stderr naming the file and the reason, and none of the recording left behind (only
# what was there before); and the plain run when its standard output cannot be written.
#   capture_faults.sh FLICTOOL GLIMMERHOLD WORKDIR
set -uo pipefail
flictool=$1 program=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1

# Each case: a name, the set-up (run in a fresh folder c/), the OUTDIR, the file the message must
# name, its reason, and what c/ holds afterwards (what was there before, less an output that was
# opened for writing and could not be completed).
full_dev() { ln -s /dev/full "c/$1"; }
cases=(
  "stills is a file|: >c/stills|c|c/stills|Not a directory|stills"
  "OUTDIR under a file|: >c/plain|c/plain/out|c/plain|Not a directory|plain"
  "events.jsonl on a full device|full_dev events.jsonl|c|c/events.jsonl|No space left on device|"
  "transcript.bin on a full device|full_dev transcript.bin|c|c/transcript.bin|No space left on device|"
  "screen.txt on a full device|full_dev screen.txt|c|c/screen.txt|No space left on device|"
)

# A whole file system that fills up: a small tmpfs, which only root may mount.
mounted=""
if [ "$(id -u)" = 0 ] && mkdir -p fs && mount -t tmpfs -o size=1m tmpfs fs 2>/dev/null; then
  mounted=fs
  trap 'umount fs' EXIT
  cases+=("a full file system|:|fs/out|fs/out/[a-z./0-9]*|No space left on device|")
else
  echo "SKIP (one case): the full file system needs root and a tmpfs mount"
fi

for entry in "${cases[@]}"; do
  IFS='|' read -r name setup outdir file reason left <<<"$entry"
  rm -rf c && mkdir c || exit 1
  eval "$setup"
  "$flictool" capture "$outdir" --program "$program" >out.txt 2>err.txt
  status=$?
  [ "$status" = 1 ] || fail "$name: status $status"
  [ "$(wc -l <err.txt)" = 1 ] || fail "$name: not one line on stderr: $(cat err.txt)"
  grep -Eqx "flictool capture: cannot write $file: $reason" err.txt || fail "$name: said '$(cat err.txt)'"
  [ -s out.txt ] && fail "$name: wrote to standard output: $(cat out.txt)"
  [ "$(ls -A c)" = "$left" ] || fail "$name: c/ holds '$(ls -A c)', not '$left'"
  [ -z "$mounted" ] || [ -z "$(ls -A fs)" ] || fail "$name: left behind on the full file system: $(ls -AR fs)"
  echo "$name: status 1, '$(cat err.txt)', nothing left behind"
done

# The plain run, whose output is the console text: standard output on a full device ends it at
# the first line it cannot write.
env -u DISPLAY -u WAYLAND_DISPLAY GLIMMERHOLD_FRONTEND=plain "$program" </dev/null >/dev/full 2>err.txt
status=$?
[ "$status" = 1 ] || fail "plain run on a full device: status $status"
[ "$(cat err.txt)" = "glimmerhold: cannot write standard output: No space left on device" ] ||
  fail "plain run on a full device: said '$(cat err.txt)'"
echo "plain run on a full device: status 1, '$(cat err.txt)'"
echo "capture faults: all checks passed"
