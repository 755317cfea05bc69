#!/usr/bin/env bash
# Decoding speed of our player beside the ffmpeg command's flic decoder, on the same files, in one
# run: rounds interleave the two on every file, and the table gives medians over the rounds.
#
#   bench/compare.sh BUILD_DIR [ROUNDS]     (ROUNDS defaults to 9)
#
# BUILD_DIR is an optimised build with flic_bench and make_bench_flics in it; nothing is built
# here. The files are the built-in animation of that build and the three that make_bench_flics
# writes. Ours: flic_bench's decode_all_frames, every frame body decoded in memory onto a 320x200
# surface, colour chunks through the DAC ports of a virtual machine as in the program. The
# reference: `ffmpeg -i FILE -f null -pix_fmt pal8 -`. Its start alone takes 60 to 100 ms here,
# wobbling by more than a whole file's decoding, so the file is decoded over and over in one run
# (`-stream_loop`, about 24,000 frames in all), and the time of its first frame alone
# (`-frames:v 1`, which pays the same start, probe and exit) is taken off; what is left, shared
# among the other frames, is the reference's time per frame for decoding and handing the frame
# on. Its decoder alone is timed by ffmpeg itself in a third run (`-benchmark_all`: the real time
# of each call into the decoder, in whole microseconds, summed over the frames); that is the
# column the ratio is taken against, since it leaves out the work ffmpeg does around a frame.
#
# The same rounds time the whole show headless without stills (flic_bench's whole_show_headless:
# logo, prompt, animation, banners, credits on the virtual clock, as `flictool capture
# --no-stills` runs it), and the end of the output holds the figures against their targets: at
# least ten times the reference's decoder on every file, at least 1 GB/s of frame bodies on the
# built-in animation, the whole show in under 15 ms.
set -u

fail() { echo "compare.sh: $*" >&2; exit 1; }

[ $# -ge 1 ] || fail "usage: compare.sh BUILD_DIR [ROUNDS]"
build=$1
rounds=${2:-9}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || fail "ROUNDS must be a whole number of 1 or more, not '$rounds'"
bench=$build/bench/flic_bench
maker=$build/bench/make_bench_flics
[ -x "$bench" ] || fail "$bench: not built (cmake --build $build --target flic_bench)"
[ -x "$maker" ] || fail "$maker: not built (cmake --build $build --target make_bench_flics)"
command -v ffmpeg > /dev/null || fail "ffmpeg: not installed"
command -v jq > /dev/null || fail "jq: not installed"
intro=$(sed -n 's/^GLIMMER_INTRO_FLI:INTERNAL=//p' "$build/CMakeCache.txt" 2> /dev/null)
[ -n "$intro" ] && [ -f "$intro" ] || fail "$build: no built-in animation in this build"

work=$(mktemp -d /tmp/flic_compare.XXXXXX) || fail "cannot make a working folder"
trap 'rm -rf "$work"' EXIT
"$maker" "$work" > "$work/maker.log" || fail "make_bench_flics failed: $(cat "$work/maker.log")"
cp "$intro" "$work/intro.fli" || fail "$intro: cannot copy"

files=(intro.fli small_delta.fli delta.flc short_runs.fli)

now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }

# Wall time of one ffmpeg run in microseconds.
time_ffmpeg() {
  local start end
  start=$(now_us)
  ffmpeg -nostdin -v error "$@" -f null -pix_fmt pal8 - || return 1
  end=$(now_us)
  echo $((end - start))
}

# Microseconds in one of Google Benchmark's time units, for the awk programs below.
US_IN='function us_in(unit) { return (unit == "ms") ? 1000 : (unit == "us") ? 1 : (unit == "ns") ? 0.001 : 1000000 }'

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Frames each side decodes: ours walks the records after the header, the reference counts what
# it hands on (the ring frame included where it has one).
declare -A loops
for f in "${files[@]}"; do
  n=$(ffmpeg -nostdin -v error -i "$work/$f" -f framemd5 - 2> /dev/null | grep -vc '^#')
  [ "$n" -gt 1 ] || fail "$f: ffmpeg decodes no frames"
  loops[$f]=$(((24000 + n - 1) / n))
  echo $((n * loops[$f])) > "$work/$f.ref_frames"
done

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)), load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

for ((round = 1; round <= rounds; ++round)); do
  "$bench" --benchmark_filter='^whole_show_headless' --benchmark_min_time=1 --benchmark_format=json \
    2> /dev/null > "$work/show.json" || fail "whole_show_headless failed"
  jq -r '[.benchmarks[0].real_time, .benchmarks[0].time_unit] | @tsv' "$work/show.json" >> "$work/show"
  for f in "${files[@]}"; do
    "$bench" --flic="$work/$f" --benchmark_filter='^decode_all_frames$' --benchmark_min_time=0.3 \
      --benchmark_format=json 2> /dev/null > "$work/$f.json" || fail "$f: flic_bench failed"
    jq -r '[.context.flic_frames, .benchmarks[0].real_time, .benchmarks[0].time_unit,
            .benchmarks[0].bytes_per_second] | @tsv' "$work/$f.json" >> "$work/$f.ours"
    time_ffmpeg -stream_loop $((loops[$f] - 1)) -i "$work/$f" >> "$work/$f.full" || fail "$f: ffmpeg failed"
    time_ffmpeg -i "$work/$f" -frames:v 1 >> "$work/$f.one" || fail "$f: ffmpeg failed"
    ffmpeg -nostdin -benchmark_all -stream_loop $((loops[$f] - 1)) -i "$work/$f" -f null -pix_fmt pal8 - 2>&1 |
      tr '\r' '\n' | awk '/^bench:.* real decode_video/ { sum += $6 } END { print sum }' >> "$work/$f.decoder"
  done
  echo "round $round of $rounds" >&2
done

echo "Medians of $rounds interleaved rounds; µs per frame."
echo
printf '| %-16s | %6s | %12s | %10s | %15s | %7s | %15s | %7s |\n' file frames "ours µs/frame" "ours GB/s" \
  "ffmpeg decoder" ratio "ffmpeg pipeline" ratio
printf '|%s|%s:|%s:|%s:|%s:|%s:|%s:|%s:|\n' ------------------ -------- --------------- ------------ \
  ----------------- --------- ----------------- ---------
for f in "${files[@]}"; do
  frames=$(head -1 "$work/$f.ours" | cut -f1)
  unit=$(head -1 "$work/$f.ours" | cut -f3)
  ours_time=$(cut -f2 "$work/$f.ours" | median)
  rate=$(cut -f4 "$work/$f.ours" | median)
  full=$(median < "$work/$f.full")
  one=$(median < "$work/$f.one")
  ref_frames=$(cat "$work/$f.ref_frames")
  decoder=$(median < "$work/$f.decoder")
  awk -v f="$f" -v n="$frames" -v t="$ours_time" -v u="$unit" -v r="$rate" -v full="$full" \
    -v one="$one" -v rn="$ref_frames" -v dec="$decoder" -v ratio_file="$work/$f.ratio" "$US_IN"'
    BEGIN {
      ours = t * us_in(u) / n;
      ref = (full - one) / (rn - 1);
      alone = dec / rn;
      printf "| %-16s | %6d | %13.3f | %10.2f | %15.2f | %6.1fx | %15.2f | %6.1fx |\n", f, n, ours,
        r / 1e9, alone, alone / ours, ref, ref / ours
      print alone / ours > ratio_file
    }'
done
echo
echo "ffmpeg medians (ms): the file decoded over and over (frames), its first frame alone:"
for f in "${files[@]}"; do
  printf '  %-16s %8.1f (%d) %8.1f\n' "$f" "$(median < "$work/$f.full" | awk '{ print $1 / 1000 }')" \
    "$(cat "$work/$f.ref_frames")" \
    "$(median < "$work/$f.one" | awk '{ print $1 / 1000 }')"
done
echo
# The host's speed can drift by half within a run (a virtual machine on a shared host): each
# round's ratio comes from two timings seconds apart, so their spread says how far to trust the
# medians above.
echo "The ratio to the reference decoder round by round: lowest, median, highest:"
for f in "${files[@]}"; do
  frames=$(head -1 "$work/$f.ours" | cut -f1)
  ref_frames=$(cat "$work/$f.ref_frames")
  paste "$work/$f.ours" "$work/$f.decoder" | awk -v n="$frames" -v rn="$ref_frames" "$US_IN"'
    { print ($5 / rn) / ($2 * us_in($3) / n) }' | sort -n | awk -v f="$f" '{ v[NR] = $1 } END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
      printf "  %-16s %5.1fx %5.1fx %5.1fx\n", f, v[1], m, v[NR]
    }'
done
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "Against the targets:"
missed=0
for f in "${files[@]}"; do
  awk -v f="$f" -v ratio="$(cat "$work/$f.ratio")" 'BEGIN {
      printf "  %-16s %5.1fx the reference decoder (at least 10x): %s\n", f, ratio, (ratio >= 10 ? "met" : "MISSED");
      if (ratio < 10) exit 1
    }' || missed=1
done
rate=$(cut -f4 "$work/intro.fli.ours" | median)
awk -v r="$rate" 'BEGIN {
    printf "  frame bodies of the built-in animation: %.2f GB/s (at least 1 GB/s): %s\n", r / 1e9, (r >= 1e9 ? "met" : "MISSED");
    if (r < 1e9) exit 1
  }' || missed=1
show_unit=$(head -1 "$work/show" | cut -f2)
show=$(cut -f1 "$work/show" | median)
awk -v t="$show" -v u="$show_unit" "$US_IN"'
  BEGIN {
    ms = t * us_in(u) / 1000;
    printf "  the whole show headless without stills: %.1f ms (under 15 ms): %s\n", ms, (ms < 15 ? "met" : "MISSED");
    if (ms >= 15) exit 1
  }' || missed=1
[ "$missed" -eq 0 ] && echo "  every target met"
exit 0
