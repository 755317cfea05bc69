/*
 * Polls and reads the BIOS keyboard, both paths storing their key through record_key.
 */
#include "devices/key_poll.h"

#include "platform/bios.h"

static void record_key(KeyPoll& keys, uint16_t code) {
  keys.key_code = code == 0 ? NULL_KEY_CODE : code;
  // Taken from the substituted code, so a BIOS code of 0 gives character FFh.
  keys.key_char = static_cast<uint8_t>(keys.key_code & 0xFF);
}

ResultCode open_key_poll(KeyPoll&) { return RESULT_SUCCESS; }

void close_key_poll(KeyPoll&) {}

uint16_t key_ready(KeyPoll& keys) {
  uint16_t code = 0;
  if (!bios_key_waiting(&code)) return 0;
  record_key(keys, code);
  return 1;
}

uint8_t read_key(KeyPoll& keys) {
  record_key(keys, bios_read_key());
  return keys.key_char;
}
