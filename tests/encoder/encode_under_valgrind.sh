#!/usr/bin/env bash
# flictool encode under valgrind on videos and pictures whose lines the FFmpeg libraries' scaler
# reads and writes in whole groups of pixels: widths that are no multiple of 16, in the pixel
# formats its SIMD paths take (YUV 4:2:0 and 4:2:2 straight into RGB, RGB scaled to the flic's
# size). No read or write outside what the encoder allocated may be reported.
#
#   tests/encoder/encode_under_valgrind.sh FLICTOOL WORK_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 FLICTOOL WORK_DIR" >&2
  exit 2
fi
flictool=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

ffmpeg_makes() {
  local name=$1
  shift
  ffmpeg -nostdin -loglevel error -y "$@" "$work/$name"
}
ffmpeg_makes odd_420.mkv -f lavfi -i testsrc=size=15x16:rate=10 -frames:v 3 -c:v ffv1 -pix_fmt yuv420p
ffmpeg_makes odd_422.mkv -f lavfi -i testsrc=size=17x10:rate=10 -frames:v 3 -c:v ffv1 -pix_fmt yuv422p
ffmpeg_makes wide_420.mp4 -f lavfi -i testsrc=size=330x186:rate=10 -frames:v 3 -c:v libx264 -pix_fmt yuv420p
ffmpeg_makes tall.png -f lavfi -i testsrc=size=151x401 -frames:v 1

status=0
for input in odd_420.mkv odd_422.mkv wide_420.mp4 tall.png; do
  log=$work/${input%.*}.valgrind.log
  if ! valgrind --error-exitcode=1 --leak-check=no --log-file="$log" \
      "$flictool" encode -f -s 320x200 -o "$work/${input%.*}.fli" "$work/$input" > /dev/null \
      2> "$work/${input%.*}.err"; then
    cat "$work/${input%.*}.err"
    grep -A 12 -m 3 'Invalid' "$log" || tail -n 20 "$log"
    echo "$0: flictool encode $input: valgrind reported errors or the encode failed" >&2
    status=1
  fi
done
exit "$status"
