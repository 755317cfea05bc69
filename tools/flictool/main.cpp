// flictool: make, check and record intros.
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/host_memory.h"
#include "platform/program_path.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/command_table.h"

namespace {

void print_usage() {
  std::printf("usage: flictool COMMAND [OPTIONS] [ARGS...]\n"
              "       flictool --help | --version\n\ncommands:\n");
  for (int i = 0; i < FLICTOOL_COMMAND_COUNT; ++i) {
    std::printf("  %-8s %s\n", FLICTOOL_COMMANDS[i].name, FLICTOOL_COMMANDS[i].summary);
  }
  std::printf("\n'flictool COMMAND --help' describes one command. Usage errors exit with 2.\n");
}

}  // namespace

int main(int argc, char** argv) {
  set_program_name("flictool");
  CommandLine line{"flictool", "", {}};
  if (argc < 2) return usage_error(line, "no command given");
  const char* first = argv[1];
  if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
    print_usage();
    return 0;
  }
  if (std::strcmp(first, "--version") == 0 || std::strcmp(first, "-V") == 0) {
    print_version("flictool");
    return 0;
  }
  for (int i = 0; i < FLICTOOL_COMMAND_COUNT; ++i) {
    // Each command reads its own arguments, its name in the place of the program's; every message
    // under it, the machine's and the front-ends' too, starts "flictool COMMAND: ".
    if (std::strcmp(first, FLICTOOL_COMMANDS[i].name) != 0) continue;
    // Memory the host refused ends a command with one line; each command's outputs are written
    // aside and renamed only when complete, so nothing half-written stays behind.
    char program[64];
    std::snprintf(program, sizeof program, "flictool %s", first);
    if (!hold_host_memory_reserve()) return out_of_memory_error(program);
    try {
      set_program_name(program);
      return FLICTOOL_COMMANDS[i].run(argc - 1, argv + 1);
    } catch (const std::bad_alloc&) {
      return out_of_memory_error(program);
    }
  }
  if (first[0] == '-') return usage_error(line, "unknown option '%s'", first);
  return usage_error(line, "unknown command '%s'", first);
}
