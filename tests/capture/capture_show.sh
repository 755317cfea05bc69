#!/usr/bin/env bash
# The capture command on the shipped program: the files other tools rely on, and a key that
# cuts the animation short.
#   capture_show.sh FLICTOOL GLIMMERHOLD OUTDIR
set -euo pipefail
flictool=$1 program=$2 out=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$out"

"$flictool" capture "$out/full" --program "$program" || fail "capture exited $?"
for f in transcript.bin events.jsonl screen.txt; do [ -s "$out/full/$f" ] || fail "no $f"; done
[ "$(grep -c '"event":"frame"' "$out/full/events.jsonl")" -eq 1200 ] || fail "not every frame decoded"
grep -q '"event":"exit","status":0}' "$out/full/events.jsonl" || fail "no exit event"
[ "$(wc -l < "$out/full/screen.txt")" -eq 25 ] || fail "screen.txt is not 25 lines"
head -1 "$out/full/screen.txt" | grep -q '^Coding by      : Tavilorn        ≡ <Zarnok>$' || fail "no credits"
stills=$(ls "$out/full/stills" | wc -l)
[ "$stills" -gt 1000 ] || fail "only $stills stills"
grep -q '320 x 200' <<<"$(file "$out/full/stills/$(ls "$out/full/stills" | sed -n 400p)")" || fail "animation stills"
tail -c 25 "$out/full/transcript.bin" | grep -q 'Kelvash and Quillon Vesko' || fail "transcript end"

"$flictool" capture "$out/cut" --program "$program" --no-stills --key prompt:enter --key 20000:space \
  || fail "capture with keys exited $?"
frames=$(grep -c '"event":"frame"' "$out/cut/events.jsonl")
[ "$frames" -gt 100 ] && [ "$frames" -lt 400 ] || fail "$frames frames with a key at 20 s"
[ "$(grep -c '"event":"key"' "$out/cut/events.jsonl")" -eq 2 ] || fail "keys taken"
[ -d "$out/cut/stills" ] && fail "stills written despite --no-stills"
echo "capture: all checks passed"
