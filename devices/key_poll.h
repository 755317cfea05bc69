#pragma once
// Asking the BIOS keyboard service, without waiting, whether a key is there.
#include <cstdint>

#include "base/result_code.h"

struct KeyPoll {
  uint8_t key_char;   // character code of the key last seen or taken
  uint16_t key_code;  // its BIOS code: scan code high, character low; never 0
};

// A BIOS code of 0 would read as "no key", so it is carried as FFFFh.
constexpr uint16_t NULL_KEY_CODE = 0xFFFF;

ResultCode open_key_poll(KeyPoll& keys);  // always 0; there is nothing to open
void close_key_poll(KeyPoll& keys);
// 1 when a key is waiting (it stays in the buffer and is recorded in `keys`), else 0.
uint16_t key_ready(KeyPoll& keys);
// Takes the next key, waiting for one; gives its character code.
uint8_t read_key(KeyPoll& keys);
