#include "tools/flictool/key_option.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontends/bios_key_table.h"

bool parse_key_option(const char* argument, ScriptedKey* key) {
  const char* colon = std::strchr(argument, ':');
  if (colon == nullptr || colon == argument) return false;
  std::string when(argument, static_cast<size_t>(colon - argument));
  if (!bios_code_for_name(colon + 1, &key->code)) return false;
  if (when == "prompt") {
    key->at_prompt = true;
    key->time = 0;
    return true;
  }
  char* end = nullptr;
  double ms = std::strtod(when.c_str(), &end);
  // Not a number, infinity and times past what a recording can reach are refused before the
  // conversion, which would be undefined for them.
  if (end == nullptr || end == when.c_str() || *end != '\0' || !std::isfinite(ms) || ms < 0 ||
      ms > MAX_KEY_TIME_MS) {
    return false;
  }
  key->at_prompt = false;
  key->time = static_cast<MachineTime>(ms * PIT_INPUT_HZ / 1000.0);
  return true;
}
