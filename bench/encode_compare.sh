#!/usr/bin/env bash
# Encoding speed of `flictool encode` beside the ffmpeg command on the same video, in one
# hyperfine run: 1,200 frames of 320x200 true-colour video (ffmpeg's testsrc2 pattern, which
# moves and fills the colour cube, at 35 fps, H.264 at 4:2:0 as a user's clip would be).
#
#   bench/encode_compare.sh BUILD_DIR [RUNS]     (RUNS defaults to 5)
#
# BUILD_DIR is an optimised build with flictool in it; nothing is built here. Ours: the video to
# an FLI at its own rate (speed 2, 35 fps, so one flic frame a video frame), one palette for the
# whole flic, plain and dithered. The reference: the same video to a GIF with the ffmpeg command's
# palette filters (palettegen over every frame, then paletteuse), its default dithering and none.
# Both decode the video in-process and read it twice or keep it (palettegen needs every frame
# before paletteuse can start); the outputs are written to /tmp.
set -u

fail() { echo "encode_compare.sh: $*" >&2; exit 1; }

[ $# -ge 1 ] || fail "usage: encode_compare.sh BUILD_DIR [RUNS]"
flictool=$1/flictool
runs=${2:-5}
[ -x "$flictool" ] || fail "$flictool: not built (cmake --build $1 --target flictool)"
command -v ffmpeg > /dev/null || fail "ffmpeg: not installed"
command -v hyperfine > /dev/null || fail "hyperfine: not installed"

work=$(mktemp -d /tmp/encode_compare.XXXXXX) || fail "cannot make a working folder"
trap 'rm -rf "$work"' EXIT
clip=$work/clip.mp4
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=320x200:rate=35 -frames:v 1200 \
  -c:v libx264 -pix_fmt yuv420p -crf 18 "$clip" || fail "cannot make the video"

palette='split[a][b];[a]palettegen[p];[b][p]paletteuse'
hyperfine --warmup 1 --runs "$runs" --export-markdown "$work/table.md" \
  -n 'flictool encode' "$flictool encode -o $work/plain.fli $clip" \
  -n 'flictool encode --dither' "$flictool encode --dither -o $work/dithered.fli $clip" \
  -n 'ffmpeg GIF, palettegen/paletteuse' "ffmpeg -nostdin -loglevel error -y -i $clip -vf '$palette' $work/dithered.gif" \
  -n 'ffmpeg GIF, paletteuse=dither=none' "ffmpeg -nostdin -loglevel error -y -i $clip -vf '$palette=dither=none' $work/plain.gif" \
  || fail "hyperfine failed"
echo
cat "$work/table.md"
echo
for f in plain.fli dithered.fli dithered.gif plain.gif; do
  printf '%-14s %10d bytes\n' "$f" "$(stat -c %s "$work/$f")"
done
