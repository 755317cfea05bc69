#!/usr/bin/env bash
# The program and the tools on a host that runs out of memory: refuse_memory.so lets each run
# have only so many bytes of live heap. Every run either succeeds or ends with the out-of-memory
# exit: the program prints its "Error:  Not enough Memory!" line with status 1; a tool one line
# on stderr with status 1 and none of its outputs left behind. Never an abort or a hang.
#   host_memory.sh FLICTOOL GLIMMERHOLD REFUSE_MEMORY_SO WORKDIR
set -uo pipefail
flictool=$1 program=$2 shim=$3 work=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export GLIMMERHOLD_FRONTEND=plain
unset DISPLAY WAYLAND_DISPLAY

# The live heap each run may have: from nothing up past what a whole capture needs.
limits="0 64 4096 65536 131072 196608 262144 393216 524288 1048576 2097152 4194304 8388608 16777216"

# limited LIMIT COMMAND...: runs it with that much memory, its output in out.txt and err.txt.
limited() {
  local limit=$1
  shift
  FAIL_ABOVE_BYTES=$limit LD_PRELOAD=$shim timeout 60 "$@" </dev/null >out.txt 2>err.txt
}

# The program: the machine or the front-end it cannot have ends it before the show.
for limit in 0 4096 131072; do
  limited "$limit" "$program"
  status=$?
  [ "$status" = 1 ] || fail "glimmerhold with $limit bytes: status $status ($(cat err.txt))"
  [ "$(tail -n 1 out.txt)" = "Error:  Not enough Memory!" ] ||
    fail "glimmerhold with $limit bytes: printed '$(tail -c 200 out.txt)'"
  [ -s err.txt ] && fail "glimmerhold with $limit bytes: said on stderr '$(cat err.txt)'"
  echo "glimmerhold with $limit bytes: status 1, the out-of-memory line"
done

# tool_run NAME STATUS...: the last run either succeeded or said it ran out in one line.
one_line_or_success() {
  local name=$1 status=$2
  [ "$status" = 0 ] && return 0
  [ "$status" = 1 ] || fail "$name: status $status ($(head -c 300 err.txt))"
  [ "$(wc -l <err.txt)" = 1 ] || fail "$name: not one line on stderr: $(head -c 300 err.txt)"
  grep -Eq '^flictool( [a-z]+)?: (out of memory|cannot write .*: Cannot allocate memory)$' err.txt ||
    fail "$name: said '$(cat err.txt)'"
  return 1
}

# A recording that cannot be completed is taken away whole.
"$flictool" capture whole --program "$program" --key prompt:space >/dev/null 2>&1 || fail "capture with all memory"
succeeded=0
for limit in $limits; do
  rm -rf cap
  limited "$limit" "$flictool" capture cap --program "$program" --key prompt:space
  if one_line_or_success "capture with $limit bytes" $?; then
    succeeded=$((succeeded + 1))
    [ -s cap/screen.txt ] || fail "capture with $limit bytes: status 0 without screen.txt"
  else
    [ ! -e cap ] || [ -z "$(ls -A cap)" ] || fail "capture with $limit bytes: left $(ls -A cap)"
    echo "capture with $limit bytes: $(cat err.txt), nothing left"
  fi
done
[ "$succeeded" -lt "$(echo $limits | wc -w)" ] || fail "no capture ran out of memory"

# The sample's WAV: running out is not a missing card.
for limit in $limits; do
  rm -f s.wav s.wav.part*
  limited "$limit" "$flictool" sample --wav s.wav
  if ! one_line_or_success "sample with $limit bytes" $?; then
    [ -z "$(ls s.wav* 2>/dev/null)" ] || fail "sample with $limit bytes: left $(ls s.wav*)"
    echo "sample with $limit bytes: $(cat err.txt), nothing left"
  fi
done

# Encoding a picture of the show, and reading the flic back.
still=$(ls whole/stills | sed -n 400p)
cp "whole/stills/$still" picture.png || fail "no still to encode"
for limit in $limits; do
  rm -f e.fli e.fli.part*
  limited "$limit" "$flictool" encode -o e.fli picture.png
  if ! one_line_or_success "encode with $limit bytes" $?; then
    [ -z "$(ls e.fli* 2>/dev/null)" ] || fail "encode with $limit bytes: left $(ls e.fli*)"
    echo "encode with $limit bytes: $(cat err.txt), nothing left"
  fi
done
"$flictool" encode -o e.fli picture.png >/dev/null || fail "encode with all memory"
for limit in $limits; do
  limited "$limit" "$flictool" info e.fli
  one_line_or_success "info with $limit bytes" $? || echo "info with $limit bytes: $(cat err.txt)"
done
# A flic of two empty 8192x8192 frames (176 bytes) asks for a 64 MiB picture and 192 MiB of RGB
# for each PNG: running out on the way leaves neither a picture nor the folder made for it.
{
  printf '\260\0\0\0\021\257\002\0\0\040\0\040\010\0\0\0\007\0\0\0'
  head -c 108 /dev/zero
  for frame in 1 2 3; do printf '\020\0\0\0\372\361\0\0\0\0\0\0\0\0\0\0'; done
} >huge.fli
[ "$(wc -c <huge.fli)" = 176 ] || fail "huge.fli is $(wc -c <huge.fli) bytes"
grep -q '8192x8192' <<<"$("$flictool" info huge.fli)" || fail "huge.fli is not an 8192x8192 flic"
for limit in 65536 16777216 100663296 268435456; do
  for raw in "" --raw; do
    rm -rf huge
    limited "$limit" "$flictool" frames $raw huge.fli huge
    if ! one_line_or_success "frames $raw with $limit bytes" $?; then
      [ ! -e huge ] || fail "frames $raw with $limit bytes: left $(ls -A huge)"
      echo "frames $raw with $limit bytes: $(cat err.txt), nothing left"
    fi
  done
done
rm -rf huge
echo "host memory: all checks passed"
