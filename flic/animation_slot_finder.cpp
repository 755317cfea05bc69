#include "flic/animation_slot_finder.h"

#include <cstring>
#include <initializer_list>

namespace {

// The slot's object as flic/animation_slot.cpp defines it; its name is in the image's symbol
// table.
constexpr char SLOT_SYMBOL[] = "GLIMMERHOLD_ANIMATION_SLOT";

constexpr uint32_t SHT_SYMTAB = 2;
constexpr uint32_t SHT_NOBITS = 8;
constexpr uint32_t SHT_DYNSYM = 11;

// Bounds-checked little-endian reads; a read outside the file marks the view bad.
struct ElfView {
  const uint8_t* bytes;
  size_t length;
  bool wide = true;  // ELF64
  bool bad = false;

  uint64_t get(uint64_t at, int size) {
    if (at > length || static_cast<uint64_t>(size) > length - at) {
      bad = true;
      return 0;
    }
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | bytes[at + static_cast<uint64_t>(i)];
    return v;
  }
  uint64_t word(uint64_t at) { return get(at, wide ? 8 : 4); }
};

struct Section {
  uint32_t type = 0;
  uint64_t address = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
  uint64_t entry_size = 0;
};

Section section_at(ElfView& v, uint64_t table, uint64_t entry, uint64_t index) {
  // A hostile table offset or entry size could wrap the sum round to a small place in the file;
  // past the file's end the view goes bad before any field is read, and the fields' own small
  // steps cannot wrap from inside it.
  uint64_t at = 0;
  Section s;
  if (__builtin_mul_overflow(index, entry, &at) || __builtin_add_overflow(at, table, &at) ||
      at > v.length) {
    v.bad = true;
    return s;
  }
  s.type = static_cast<uint32_t>(v.get(at + 4, 4));
  s.address = v.word(at + (v.wide ? 16 : 12));
  s.offset = v.word(at + (v.wide ? 24 : 16));
  s.size = v.word(at + (v.wide ? 32 : 20));
  s.link = static_cast<uint32_t>(v.get(at + (v.wide ? 40 : 24), 4));
  s.entry_size = v.word(at + (v.wide ? 56 : 36));
  return s;
}

bool inside(const ElfView& v, uint64_t at, uint64_t size) {
  return at <= v.length && size <= v.length - at;
}

bool name_is(ElfView& v, const Section& strings, uint64_t name_at, const char* name) {
  uint64_t length = std::strlen(name);
  if (!inside(v, strings.offset, strings.size)) return false;
  if (name_at >= strings.size || strings.size - name_at < length + 1) return false;
  uint64_t at = strings.offset + name_at;
  return std::memcmp(v.bytes + at, name, length) == 0 && v.bytes[at + length] == 0;
}

bool search_table(ElfView& v, uint64_t table, uint64_t entry, uint64_t count, const Section& symbols,
                  const char* name, size_t& offset) {
  Section strings = section_at(v, table, entry, symbols.link);
  uint64_t step = symbols.entry_size != 0 ? symbols.entry_size : (v.wide ? 24 : 16);
  if (!inside(v, symbols.offset, symbols.size)) return false;
  for (uint64_t at = symbols.offset; symbols.offset + symbols.size - at >= step && !v.bad; at += step) {
    uint64_t name_at = v.get(at, 4);
    uint64_t value = v.wide ? v.get(at + 8, 8) : v.get(at + 4, 4);
    uint64_t index = v.wide ? v.get(at + 6, 2) : v.get(at + 14, 2);
    if (!name_is(v, strings, name_at, name) || index == 0 || index >= count) continue;
    Section home = section_at(v, table, entry, index);
    if (home.type == SHT_NOBITS || value < home.address || value - home.address >= home.size ||
        !inside(v, home.offset, home.size)) {
      continue;
    }
    offset = static_cast<size_t>(home.offset + (value - home.address));
    return !v.bad;
  }
  return false;
}

// The file offset of symbol `name` (in .symtab or .dynsym) when `image` is a little-endian ELF
// file that defines it inside a section with file contents; false otherwise.
bool elf_symbol_file_offset(const uint8_t* image, size_t size, const char* name, size_t& offset) {
  ElfView v{image, size};
  if (size < 52 || std::memcmp(image, "\x7F" "ELF", 4) != 0 || image[5] != 1) return false;
  v.wide = image[4] == 2;
  uint64_t table = v.word(v.wide ? 40 : 32);
  uint64_t entry = v.get(v.wide ? 58 : 46, 2);
  uint64_t count = v.get(v.wide ? 60 : 48, 2);
  if (v.bad || entry == 0) return false;
  for (uint32_t kind : {SHT_SYMTAB, SHT_DYNSYM}) {
    for (uint64_t i = 0; i < count && !v.bad; ++i) {
      Section s = section_at(v, table, entry, i);
      if (s.type == kind && search_table(v, table, entry, count, s, name, offset)) return true;
    }
  }
  return false;
}

}  // namespace

SlotSearch find_animation_slot(const uint8_t* image, size_t size) {
  const char* marker = animation_offset_marker();
  size_t copies = 0;
  size_t first = 0;
  size_t named = 0;
  const bool has_name = elf_symbol_file_offset(image, size, SLOT_SYMBOL, named);
  for (size_t at = 0; at + sizeof(AnimationOffsetSlot) <= size; ++at) {
    if (image[at] != static_cast<uint8_t>(marker[0]) ||
        std::memcmp(image + at, marker, ANIMATION_OFFSET_MARKER_BYTES) != 0) {
      continue;
    }
    if (has_name && at == named) return SlotSearch{SlotFound::ONE, at};
    if (copies++ == 0) first = at;
  }
  if (copies == 1) return SlotSearch{SlotFound::ONE, first};
  return SlotSearch{copies == 0 ? SlotFound::NONE : SlotFound::AMBIGUOUS, 0};
}

uint32_t slot_value(const uint8_t* image, size_t slot) {
  const uint8_t* value = image + slot + offsetof(AnimationOffsetSlot, value);
  return value[0] | (value[1] << 8) | (value[2] << 16) | (uint32_t{value[3]} << 24);
}
