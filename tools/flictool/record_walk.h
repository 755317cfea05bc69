#pragma once
// The frame records of a flic as they lie in its file, walked by their headers alone. The
// player reads a record that the file cuts short with its missing tail as zeros; the tools that
// convert or describe a flic call that a fault of the file.
#include <cstdint>

// The number (1-based) of the first of frames 1..count whose record runs past the end of the
// file, or 0 when none does before a record that is no frame record at all.
uint32_t first_cut_record(const char* path, uint64_t flic_offset, uint32_t frame1_offset, uint32_t count);
