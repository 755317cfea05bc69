#pragma once
// Finding the flic inside a file for the tools: a bare .fli/.flc begins at 0; a packed program
// image carries the flic's offset in its animation slot.
#include <cstdint>

// The flic's offset in the file at `path`: 0 when the file starts with a flic header, else the
// value of a packed image's animation slot when that points at a flic header, else 0 (opening
// then reports what is wrong). Reads through the current machine's DOS.
uint32_t locate_flic(const char* path);
