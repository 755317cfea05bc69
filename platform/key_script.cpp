// The key script: the next key's time as a timed source, keys for a wait on demand.
#include "platform/key_script.h"

#include "platform/machine.h"

namespace {

// Must run after each change to next or count. A key meant for a wait gives NEVER, which also
// holds back the timed keys behind it until it is typed.
void find_next_time(KeyScript& script) {
  bool timed = script.next < script.count && !script.keys[script.next].at_prompt;
  script.next_time = timed ? script.keys[script.next].time : NEVER;
  if (script.machine != nullptr) schedule_changed(*script.machine);
}

void type_next(Machine& machine, void* state) {
  auto& script = *static_cast<KeyScript*>(state);
  machine_push_key(machine, script.keys[script.next].code);
  script.next++;
  find_next_time(script);
}

// Looks only at the front key; a timed one is left to the schedule, which calls type_next itself.
bool type_at_wait(Machine& machine, void* state) {
  const auto& script = *static_cast<const KeyScript*>(state);
  if (script.next >= script.count || !script.keys[script.next].at_prompt) return false;
  type_next(machine, state);
  return true;
}

}  // namespace

// The schedule and the typist both keep the address of next_time, so the script must not move
// afterwards.
void attach_key_script(Machine& machine, KeyScript& script) {
  script.machine = &machine;
  find_next_time(script);
  add_timed_source(machine, &script.next_time, type_next, &script);
  machine.typist = KeyTypist{&script, type_at_wait, &script.next_time};
}

void add_scripted_key(KeyScript& script, const ScriptedKey& key) {
  if (script.count < KEY_SCRIPT_SLOTS) script.keys[script.count++] = key;
  find_next_time(script);
}
