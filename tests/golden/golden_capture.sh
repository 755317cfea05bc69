#!/usr/bin/env bash
# The golden capture: the whole show recorded headless, and the built-in animation decoded by
# the tools, must give exactly the hashes kept beside this script. A change that is meant to
# alter what the show does updates golden_hashes.txt in the same commit and says why.
#   golden_capture.sh FLICTOOL GLIMMERHOLD PNG_PIXELS WORKDIR [--update]
set -euo pipefail
flictool=$1 program=$2 png_pixels=$(realpath "$3") work=$4 mode=${5:-check}
here=$(cd "$(dirname "$0")" && pwd)
expected=$here/golden_hashes.txt
rm -rf "$work"
mkdir -p "$work"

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
