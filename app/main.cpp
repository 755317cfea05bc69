// glimmerhold: the show. It finds its animation behind its own executable image. --help and
// --version are its only options; any other argument is passed over, as it always was.
#include <cstdio>
#include <cstring>
#include <new>

#include "app/launch.h"
#include "platform/host_memory.h"
#include "presentation/sequence.h"
#include "presentation/texts.h"

#ifndef GLIMMERHOLD_VERSION
#error "GLIMMERHOLD_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

const char HELP[] =
    "usage: glimmerhold [--help | --version]\n"
    "\n"
    "Runs the show: the logo, the prompt (any key goes on), the animation with its banners, and\n"
    "the credits, which stay on the screen after the program ends.\n"
    "\n"
    "It shows in a window when a display can be opened (Alt+Enter for full screen, Print Screen\n"
    "writes a PNG into the current directory), otherwise in the terminal when standard input and\n"
    "output are one, otherwise as plain text on standard output.\n"
    "GLIMMERHOLD_FRONTEND=window, terminal or plain picks one.\n";

// True when `arg` is --NAME or a shortening of it to at least its first letter.
bool names(const char* arg, const char* name) {
  if (std::strncmp(arg, "--", 2) != 0 || arg[2] == '\0') return false;
  return std::strncmp(arg + 2, name, std::strlen(arg + 2)) == 0;
}

// The show's own out-of-memory exit, for memory the host refused outside the program's DOS
// memory (the machine itself, a front-end's picture): the line on standard output, status 1.
int out_of_memory() {
  std::fputs(OUT_OF_MEMORY_TEXT, stdout);
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (names(argv[i], "help") || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(HELP, stdout);
      return 0;
    }
    if (names(argv[i], "version") || std::strcmp(argv[i], "-V") == 0) {
      std::printf("glimmerhold %s\n", GLIMMERHOLD_VERSION);
      return 0;
    }
  }
  if (!hold_host_memory_reserve()) return out_of_memory();
  try {
    const int status = launch_program(ProgramSpec{presentation_main}, argc, argv);
    return status == RESULT_NO_MEMORY ? out_of_memory() : status;
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}
