#include "platform/program_globals.h"

#include <cstring>

namespace {

// Built during static initialisation and only read after it: the list of where the program's
// globals are, not state of any run.
ProgramGlobal* g_first = nullptr;

}  // namespace

void ProgramGlobal::register_program_global(ProgramGlobal& global) {
  global.next = g_first;
  g_first = &global;
}

void reset_program_globals() {
  for (ProgramGlobal* global = g_first; global != nullptr; global = global->next) {
    std::memcpy(global->address, global->initial, global->bytes);
  }
}
