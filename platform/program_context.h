#pragma once
// What the machine's owner handed the running program besides its command line (a ProgramSpec,
// machine.h): a record of the owner's, and the animation's offset in the program file. Each run
// sees what it was started with and nothing of the run before it.
#include <cstdint>

// The owner's record; null when it handed none, or when no program runs.
void* program_context();
// Where the animation begins in the program file when the program runs as the image of another
// executable; 0 when it runs as its own image (its slot says), or when no program runs.
uint32_t program_animation_offset();
