// flictool: make, check and record intros.
#include <cstdio>
#include <cstring>

#include "tools/flictool/command_table.h"

static void print_usage(FILE* out) {
  std::fprintf(out, "usage: flictool COMMAND [ARGS...]\n\ncommands:\n");
  for (int i = 0; i < FLICTOOL_COMMAND_COUNT; ++i) {
    std::fprintf(out, "  %-8s %s\n", FLICTOOL_COMMANDS[i].name, FLICTOOL_COMMANDS[i].summary);
  }
  std::fprintf(out, "\n'flictool COMMAND --help' describes one command.\n");
}

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    print_usage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (int i = 0; i < FLICTOOL_COMMAND_COUNT; ++i) {
    if (std::strcmp(argv[1], FLICTOOL_COMMANDS[i].name) == 0) {
      return FLICTOOL_COMMANDS[i].run(argc - 2, argv + 2);
    }
  }
  std::fprintf(stderr, "flictool: unknown command '%s' (see 'flictool --help')\n", argv[1]);
  return 2;
}
