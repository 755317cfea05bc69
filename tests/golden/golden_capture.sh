#!/usr/bin/env bash
# The golden capture: the whole show recorded headless, and the built-in animation decoded by
# the tools, must give exactly the hashes kept beside this script. A change that is meant to
# alter what the show does updates golden_hashes.txt in the same commit and says why.
#
# The show reads its whole executable before the animation, one DOS call per piece, so its
# timeline depends on the size of the file it runs from; and that size moves with the debug
# information of every build. The capture therefore runs from a program of the size the hashes
# were recorded with: the image without its debug information, the built-in animation packed
# behind it, and zeros after the animation up to PROGRAM_BYTES.
#   golden_capture.sh FLICTOOL GLIMMERHOLD IMAGE PNG_PIXELS WORKDIR [--update]
set -euo pipefail
flictool=$1 program=$2 image=$3 png_pixels=$(realpath "$4") work=$5 mode=${6:-check}
here=$(cd "$(dirname "$0")" && pwd)
expected=$here/golden_hashes.txt
PROGRAM_BYTES=4018114
rm -rf "$work"
mkdir -p "$work"

objcopy --strip-debug "$image" "$work/image"
tail -c +$(($(stat -c %s "$image") + 1)) "$program" > "$work/animation.fli"
"$flictool" pack "$work/image" "$work/animation.fli" "$work/program" >/dev/null
if [ "$(stat -c %s "$work/program")" -gt "$PROGRAM_BYTES" ]; then
  echo "golden: $work/program: larger than the $PROGRAM_BYTES bytes the show was recorded from" >&2
  exit 1
fi
truncate -s "$PROGRAM_BYTES" "$work/program"

"$flictool" capture "$work/show" --program "$work/program" --key prompt:space >/dev/null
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
