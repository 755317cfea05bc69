// Any bytes as the argument of `flictool capture --key`: up to the first NUL, as a command line
// can carry it, in a block of exactly its length. What is accepted must be a key the table
// knows, at the prompt or at a time inside the range a recording reaches.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/frontends/bios_key_table.h"
#include "platform/machine_time.h"
#include "tools/flictool/key_spec.h"

namespace {

void fail(const char* what, const char* spec) {
  std::fprintf(stderr, "fuzz_key_spec: '%s': %s\n", spec, what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t length = end == nullptr ? size : static_cast<size_t>(end - data);
  char* spec = new char[length + 1];
  std::memcpy(spec, data, length);
  spec[length] = '\0';

  ScriptedKey key{};
  if (parse_key_spec(spec, &key)) {
    const char* colon = std::strchr(spec, ':');
    if (colon == nullptr || colon == spec) fail("accepted without WHEN:", spec);
    uint16_t code = 0;
    if (!bios_code_for_name(colon + 1, &code) || code != key.code) fail("another key", spec);
    const bool prompt = static_cast<size_t>(colon - spec) == 6 && std::memcmp(spec, "prompt", 6) == 0;
    if (key.at_prompt != prompt) fail("at the prompt or not, wrongly", spec);
    if (prompt && key.time != 0) fail("a prompt key with a time", spec);
    if (key.time > clocks_from_ms(static_cast<uint64_t>(MAX_KEY_TIME_MS))) fail("a time past the range", spec);
  }
  delete[] spec;
  return 0;
}
