// glimmerhold: the show. No options; it finds its animation behind its own executable image.
#include "platform/frontends/launch.h"
#include "presentation/sequence.h"

int main(int argc, char** argv) { return launch_program(presentation_main, argc, argv); }
