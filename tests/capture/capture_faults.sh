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
# A file size limit stands in for a full disk: the first file to pass it fails (EFBIG).
size_limit() { (trap '' XFSZ; ulimit -f "$1" && shift && exec "$@"); }
cases=(
  "stills is a file|: >c/stills|c|c/stills|Not a directory|stills"
  "OUTDIR under a file|: >c/plain|c/plain/out|c/plain|Not a directory|plain"
  "events.jsonl past a file size limit|limit=64|c|c/events.jsonl|File too large|"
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
  limit=""
  eval "$setup"
  if [ -n "$limit" ]; then
    size_limit "$limit" "$flictool" capture "$outdir" --no-stills --program "$program" >out.txt 2>err.txt
  else
    "$flictool" capture "$outdir" --program "$program" >out.txt 2>err.txt
  fi
  status=$?
  [ "$status" = 1 ] || fail "$name: status $status"
  [ "$(wc -l <err.txt)" = 1 ] || fail "$name: not one line on stderr: $(cat err.txt)"
  grep -Eqx "flictool capture: cannot write $file: $reason" err.txt || fail "$name: said '$(cat err.txt)'"
  [ -s out.txt ] && fail "$name: wrote to standard output: $(cat out.txt)"
  [ "$(ls -A c)" = "$left" ] || fail "$name: c/ holds '$(ls -A c)', not '$left'"
  [ -z "$mounted" ] || [ -z "$(ls -A fs)" ] || fail "$name: left behind on the full file system: $(ls -AR fs)"
  echo "$name: status 1, '$(cat err.txt)', nothing left behind"
done

# A link in OUTDIR is written through by no recording, with --force or without: a link of a
# recording file's name, or a stills folder that is a link to another folder. The command ends
# before the show with one line and status 1; the link's target keeps its bytes, nothing is
# written beside it, and OUTDIR holds what it held.
link_cases=(
  "transcript.bin|--no-stills"
  "events.jsonl|--no-stills"
  "screen.txt|--no-stills"
  "stills|"
)
for entry in "${link_cases[@]}"; do
  IFS='|' read -r name stills <<<"$entry"
  for force in "" --force; do
    rm -rf c elsewhere victim.txt && mkdir c elsewhere || exit 1
    echo "the user's own bytes" >victim.txt
    echo "a picture of the user's" >elsewhere/0000000000.png
    if [ "$name" = stills ]; then ln -s ../elsewhere c/stills; else ln -s ../victim.txt "c/$name"; fi
    "$flictool" capture c $stills $force --program "$program" >out.txt 2>err.txt
    status=$?
    what="a link at c/$name${force:+ with $force}"
    [ "$status" = 1 ] || fail "$what: status $status"
    [ "$(wc -l <err.txt)" = 1 ] || fail "$what: not one line on stderr: $(cat err.txt)"
    grep -qx "flictool capture: c: holds $name, which is a link; a recording writes through no link, give an empty or new OUTDIR" err.txt ||
      fail "$what: said '$(cat err.txt)'"
    [ "$(cat victim.txt)" = "the user's own bytes" ] || fail "$what: the link's target was written"
    [ "$(ls -A elsewhere)" = 0000000000.png ] || fail "$what: wrote into the linked folder: $(ls -A elsewhere)"
    [ "$(cat elsewhere/0000000000.png)" = "a picture of the user's" ] || fail "$what: a file in the linked folder was written"
    [ "$(ls -A c)" = "$name" ] || fail "$what: c/ holds '$(ls -A c)'"
    echo "$what: status 1, '$(cat err.txt)', the target untouched"
  done
done

# The video is written under a temporary name and put in place only when the whole recording
# is: a capture that fails, or is interrupted, leaves an existing video as it was and no
# temporary file beside it.
if "$flictool" capture --video x.mp4 --help >/dev/null 2>&1 &&
   ! "$flictool" capture x --video x.mp4 --program /nonexistent 2>&1 | grep -q "without the FFmpeg"; then
  rm -rf c v && mkdir v && : >notadir || exit 1
  printf '\0\0\0\030ftypisom the user'"'"'s own video' >v/mine.mp4
  cp v/mine.mp4 before.mp4
  "$flictool" capture notadir/sub --no-stills --video v/mine.mp4 --program "$program" >out.txt 2>err.txt
  status=$?
  [ "$status" = 1 ] || fail "a failed capture with --video: status $status"
  [ "$(wc -l <err.txt)" = 1 ] || fail "a failed capture with --video: not one line: $(cat err.txt)"
  cmp -s v/mine.mp4 before.mp4 || fail "a failed capture with --video changed the existing video"
  [ "$(ls -A v)" = mine.mp4 ] || fail "a failed capture with --video left '$(ls -A v)'"
  echo "a failed capture with --video: status 1, '$(cat err.txt)', the existing video untouched"

  # A key due in a day of machine time keeps the show at its prompt until the signal comes.
  "$flictool" capture c --no-stills --video v/mine.mp4 --key 86400000:esc --program "$program" >out.txt 2>err.txt &
  pid=$!
  for _ in $(seq 100); do [ -e c/events.jsonl ] && break; sleep 0.05; done
  sleep 0.5
  kill -INT "$pid"
  wait "$pid"
  status=$?
  [ "$status" = 130 ] || fail "an interrupted capture with --video: status $status ($(cat err.txt))"
  grep -Eqx "flictool capture: c: interrupted \(Interrupt\) after [0-9.]+ s of the show; the recording is taken away" err.txt ||
    fail "an interrupted capture with --video said '$(cat err.txt)'"
  cmp -s v/mine.mp4 before.mp4 || fail "an interrupted capture with --video changed the existing video"
  [ "$(ls -A v)" = mine.mp4 ] || fail "an interrupted capture with --video left '$(ls -A v)'"
  [ -e c ] && fail "an interrupted capture left its recording: $(ls -A c)"
  echo "an interrupted capture with --video: status 130, '$(cat err.txt)', the existing video untouched"
else
  echo "SKIP (video): this flictool has no --video"
fi

# The plain run, whose output is the console text: standard output on a full device ends it at
# the first line it cannot write.
env -u DISPLAY -u WAYLAND_DISPLAY GLIMMERHOLD_FRONTEND=plain "$program" </dev/null >/dev/full 2>err.txt
status=$?
[ "$status" = 1 ] || fail "plain run on a full device: status $status"
[ "$(cat err.txt)" = "glimmerhold: cannot write standard output: No space left on device" ] ||
  fail "plain run on a full device: said '$(cat err.txt)'"
echo "plain run on a full device: status 1, '$(cat err.txt)'"
echo "capture faults: all checks passed"
