#!/usr/bin/env bash
# The golden capture: the whole show recorded headless, and the built-in animation decoded by
# the tools, must give exactly the hashes kept beside this script. A change that is meant to
# alter what the show does updates golden_hashes.txt in the same commit and says why.
#   golden_capture.sh FLICTOOL INTRO_FLI PNG_PIXELS WORKDIR [--update]
#
# The show reads its whole executable once before the animation, so every later machine time
# depends on the executable's length. The recording therefore runs the program code on a
# stand-in executable of a fixed length (the built-in animation behind an image of
# IMAGE_BYTES bytes that holds the animation slot), not on this build's image, whose length
# changes with the compiler, the build type and every change of code.
set -euo pipefail
flictool=$1 intro=$2 png_pixels=$(realpath "$3") work=$4 mode=${5:-check}
IMAGE_BYTES=2659832
SLOT_AT=4096
here=$(cd "$(dirname "$0")" && pwd)
expected=$here/golden_hashes.txt
rm -rf "$work"
mkdir -p "$work"

head -c "$IMAGE_BYTES" /dev/zero > "$work/image"
printf 'GLIMMERHOLD:ANIM-OFFSET\0\0\0\0\0' | dd of="$work/image" bs=1 seek="$SLOT_AT" conv=notrunc status=none
"$flictool" pack "$work/image" "$intro" "$work/program" >/dev/null
program=$work/program

"$flictool" capture "$work/show" --program "$program" --key prompt:space >/dev/null
"$flictool" frames "$program" "$work/frames" --raw >/dev/null

hash() { sha256sum | cut -d' ' -f1; }
{
  for f in events.jsonl transcript.bin screen.txt; do
    echo "$f $(hash < "$work/show/$f")"
  done
  echo "stills $(ls "$work/show/stills" | wc -l) $(cd "$work/show/stills" && ls | LC_ALL=C sort \
    | xargs "$png_pixels" | hash)"
  echo "frames.raw $(hash < "$work/frames/frames.raw")"
} > "$work/hashes.txt"

if [ "$mode" = --update ]; then
  cp "$work/hashes.txt" "$expected"
  echo "golden: hashes written to $expected"
  exit 0
fi
if ! diff -u "$expected" "$work/hashes.txt"; then
  echo "golden: the show or the decoded animation changed (see the lines above)" >&2
  exit 1
fi
echo "golden: the show and the decoded animation are unchanged"
