#pragma once
// What a terminal sends for keys, turned into BIOS key codes: plain bytes, UTF-8 characters,
// and the escape sequences of xterm, VT220 and the Linux console for the grey keys and the
// function keys (with xterm's Shift/Alt/Ctrl parameter).
#include <cstddef>
#include <cstdint>

enum class KeyDecodeStatus : uint8_t {
  KEY,        // `length` bytes gave the key `code`
  IGNORED,    // `length` bytes are a sequence that means no key (mouse, focus, unknown)
  NEED_MORE,  // the bytes begin a sequence that is not complete yet
};

struct KeyDecode {
  KeyDecodeStatus status;
  size_t length;
  uint16_t code;
};

// Decodes the first key in `bytes`. With `timed_out` (no byte has followed for a while) an
// incomplete sequence is not waited for any longer: a lone ESC is the Escape key.
KeyDecode decode_terminal_key(const uint8_t* bytes, size_t size, bool timed_out);

