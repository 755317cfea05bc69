// Any bytes as the argument of `flictool capture --key`: up to the first NUL, as a command line
// can carry it, in a block of exactly its length. What is accepted must be a key the table
// knows, at the prompt or at a time inside the range a recording reaches.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontends/bios_key_table.h"
#include "platform/machine_time.h"
#include "tools/flictool/key_option.h"

namespace {

void fail(const char* what, const char* argument) {
  std::fprintf(stderr, "fuzz_key_option: '%s': %s\n", argument, what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t length = end == nullptr ? size : static_cast<size_t>(end - data);
  char* argument = new char[length + 1];
  std::memcpy(argument, data, length);
  argument[length] = '\0';

  ScriptedKey key{};
  if (parse_key_option(argument, &key)) {
    const char* colon = std::strchr(argument, ':');
    if (colon == nullptr || colon == argument) fail("accepted without WHEN:", argument);
    uint16_t code = 0;
    if (!bios_code_for_name(colon + 1, &code) || code != key.code) fail("another key", argument);
    const bool prompt = static_cast<size_t>(colon - argument) == 6 && std::memcmp(argument, "prompt", 6) == 0;
    if (key.at_prompt != prompt) fail("at the prompt or not, wrongly", argument);
    if (prompt && key.time != 0) fail("a prompt key with a time", argument);
    if (key.time > clocks_from_ms(static_cast<uint64_t>(MAX_KEY_TIME_MS))) fail("a time past the range", argument);
  }
  delete[] argument;
  return 0;
}
