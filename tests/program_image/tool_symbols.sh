#!/usr/bin/env bash
# Fails when the program image at $1 carries code that only the tools use: the finder of the
# animation slot (and the ELF reading behind it), the flic read from memory and its sniff, the
# tools' decoder, the packer, the encoder, flictool's commands. The program reads its own slot
# and its flic through DOS; none of these belongs in it.
#
#   tool_symbols.sh IMAGE
set -u
fail() { echo "tool_symbols.sh: $*" >&2; exit 1; }

[ $# -eq 1 ] || fail "usage: tool_symbols.sh IMAGE"
image=$1
command -v nm > /dev/null || fail "nm: not installed"
symbols=$(nm -C "$image" 2> /dev/null) || fail "$image: nm cannot read its symbols"
# A file without the player's own symbols says nothing about what it carries (a stripped one).
for needed in 'open_flic_source' 'next_frame_record(FlicSource&, FrameRecord\*)' 'decode_frame_chunks'; do
  grep -q "$needed" <<< "$symbols" || fail "$image: no symbol $needed: not a program image with its symbols"
done

tool_only=(
  'find_animation_slot' 'slot_value' 'elf_symbol_file_offset' 'ElfView' 'locate_flic'
  'sniff_flic' 'open_flic_in_memory' 'read_memory' 'take_memory_body' 'open_flic_file'
  'read_file_bytes' 'flic_fault_text' 'open_flic_decoder' 'decode_next_frame' 'FlicFile'
  'FlicDecoder' 'pack_bytes' 'pack_executable' 'encode_flic' 'flictool_'
)
found=0
for name in "${tool_only[@]}"; do
  while IFS= read -r line; do
    echo "tool_symbols.sh: $image: tool code in the program image: ${line#* * }" >&2
    found=1
  done < <(grep -F -- "$name" <<< "$symbols")
done
exit $found
