#pragma once
// A key of capture's key script as the command line spells it, WHEN:KEY: WHEN is "prompt" (the
// program's next wait for a key) or machine milliseconds since the start, KEY a name or one
// character as bios_code_for_name knows them.
#include "platform/key_script.h"

// A year of machine time: far beyond any show, far below where the clock count would overflow.
constexpr double MAX_KEY_TIME_MS = 365.0 * 24 * 3600 * 1000;

// False, with `key` left unspecified, for anything else: no colon, an unknown key, a time that
// is no finite number of milliseconds from 0 to MAX_KEY_TIME_MS.
bool parse_key_option(const char* argument, ScriptedKey* key);
