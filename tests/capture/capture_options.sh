#!/usr/bin/env bash
# The capture command's video, its output folder rules and its key times.
#   capture_options.sh FLICTOOL GLIMMERHOLD WORKDIR
set -uo pipefail
flictool=$1 program=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
capture() { "$flictool" capture --program "$program" "$@"; }
probe() { ffprobe -v error -select_streams v:0 -show_entries "stream=$2" -of default=nw=1:nk=1 "$1"; }

# The video: each changed picture once at its own time, H.264, shown at 4:3, as long as the show.
if command -v ffprobe >/dev/null; then
  capture v1 --no-stills --video v1.mp4 2>err.txt || fail "video capture: $(cat err.txt)"
  grep -q 'video v1.mp4 (' err.txt || fail "the summary does not name the video: $(cat err.txt)"
  [ "$(probe v1.mp4 codec_name)" = h264 ] || fail "v1.mp4 is not H.264"
  [ "$(probe v1.mp4 width)x$(probe v1.mp4 height)" = 720x400 ] || fail "v1.mp4 is not 720x400"
  [ "$(probe v1.mp4 display_aspect_ratio)" = 4:3 ] || fail "v1.mp4 is not shown at 4:3"
  pictures=$(sed -n 's/.*(\([0-9]*\) pictures).*/\1/p' err.txt)
  frames=$(probe v1.mp4 nb_frames)
  # The pictures, and the last one again at the end of the show.
  [ "$frames" = $((pictures + 1)) ] || fail "v1.mp4 has $frames frames for $pictures pictures"
  [ "$pictures" -gt 1000 ] && [ "$pictures" -lt 3000 ] || fail "$pictures pictures: not one per change"
  show=$(sed -n 's/.*"t_ms":\([0-9.]*\),"event":"exit".*/\1/p' v1/events.jsonl)
  duration=$(probe v1.mp4 duration)
  awk -v d="$duration" -v s="$show" 'BEGIN {exit !(d * 1000 > s - 20 && d * 1000 < s + 20)}' ||
    fail "v1.mp4 lasts $duration s, the show $show ms"
  capture v2 --no-stills --video v2.mkv --video-size 1440x1080 2>err.txt || fail "1440x1080: $(cat err.txt)"
  [ "$(probe v2.mkv width)x$(probe v2.mkv height)" = 1440x1080 ] || fail "v2.mkv is not 1440x1080"
  [ "$(probe v2.mkv sample_aspect_ratio)" = 1:1 ] || fail "v2.mkv has no square pixels"
  echo "video: $pictures pictures in $frames frames over $duration s, 4:3; 1440x1080 square"
else
  echo "SKIP (video): ffprobe is not installed"
fi

# A video that cannot be written ends the command before the show, with one line, status 1 and
# nothing made.
for video in v.gif no/such/folder/v.mp4 v.unknown-ending; do
  rm -rf bad
  capture bad --video "$video" >out.txt 2>err.txt
  status=$?
  [ "$status" = 1 ] || fail "--video $video: status $status"
  [ "$(wc -l <err.txt)" = 1 ] && grep -q "^flictool capture: $video: " err.txt || fail "--video $video said: $(cat err.txt)"
  [ -e bad ] || [ -e "$video" ] && fail "--video $video left files behind"
  echo "--video $video: status 1, '$(cat err.txt)'"
done

# An OUTDIR with an earlier recording needs --force, which replaces only the recording's own
# files; anything else in it stops the command and stays as it was.
capture o --no-stills --key prompt:esc --key 100:esc >/dev/null 2>&1 || true
[ -s o/events.jsonl ] || fail "no first recording"
capture o --no-stills >/dev/null 2>err.txt && fail "an earlier recording was replaced without --force"
grep -q 'holds an earlier recording; give --force' err.txt || fail "refusal said: $(cat err.txt)"
capture o --force >/dev/null 2>err.txt || fail "--force: $(cat err.txt)"
[ -d o/stills ] && [ "$(grep -c '"event":"frame"' o/events.jsonl)" = 1200 ] || fail "--force did not record anew"
echo keep > o/notes.txt
before=$(ls -R o | md5sum)
capture o --force >/dev/null 2>err.txt && fail "a folder with a stranger's file was recorded into"
grep -q 'holds notes.txt, which no recording writes' err.txt || fail "refusal said: $(cat err.txt)"
[ "$(ls -R o | md5sum)" = "$before" ] || fail "the refused folder was changed"
echo "OUTDIR: an earlier recording needs --force; a stranger's file stops it"

# Key times that are no number of milliseconds are usage errors, not a hang or a key at 0.
for when in nan inf -5 1e300 18446744073709551616 12x; do
  capture k --key "$when:space" >/dev/null 2>err.txt
  status=$?
  [ "$status" = 2 ] || fail "--key $when:space: status $status"
  [ -e k ] && fail "--key $when:space made the folder"
done
echo "key times: nan, inf, negative, huge and malformed ones are usage errors"
echo "capture options: all checks passed"
