#pragma once
// A DOS program's global variables come afresh from its executable each time it is loaded. Here
// programs run as code of the host process, several times in one process when a tool, a test
// or a fuzz target runs them; so a program's global that changes while it runs is declared a
// ProgramGlobal beside its definition, and every program start on a machine sets it back to its
// initial value. The second run then starts as the first did, whatever the first left behind.
#include <cstddef>
#include <type_traits>

struct ProgramGlobal {
  void* address;
  const void* initial;
  size_t bytes;
  ProgramGlobal* next;

  // Registers `variable` during static initialisation; `initial` must live as long (a
  // constant beside it). Plain data only: the value is copied back byte for byte.
  template <typename T>
  ProgramGlobal(T& variable, const T& initial_value)
      : address(&variable), initial(&initial_value), bytes(sizeof(T)), next(nullptr) {
    static_assert(std::is_trivially_copyable_v<T>, "a program global is plain data");
    register_program_global(*this);
  }
  ProgramGlobal(const ProgramGlobal&) = delete;
  ProgramGlobal& operator=(const ProgramGlobal&) = delete;

 private:
  static void register_program_global(ProgramGlobal& global);
};

// Sets every registered global back to its initial value. run_machine_program does this before
// it enters the program.
void reset_program_globals();
