// glimmerhold as a web page. The page's glue puts the program file it loaded (this program's
// WebAssembly image with the animation packed behind it) at PROGRAM_PATH before the program
// starts, so the show finds its animation in its own executable, as it does on DOS.
#include "frontends/web_frontend.h"
#include "presentation/sequence.h"

namespace {
constexpr char PROGRAM_PATH[] = "/GLIMMER.WASM";
}

int main() { run_show_in_page(ProgramSpec{presentation_main}, PROGRAM_PATH); }
