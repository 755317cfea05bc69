#pragma once
// A fuzz input as a file that readers taking a path can open: a memory-backed file whose
// contents are replaced for each input, named by its /proc/self/fd link. Nothing touches the
// disk, and every open of the name starts at the first byte.
#include <cstddef>
#include <cstdint>
#include <string>

// The file's name, with `data` as its whole contents. Aborts when the system refuses, which
// would make every later input meaningless.
std::string memory_file(const uint8_t* data, size_t size);
// The same file opened afresh for the readers that take a descriptor: at its first byte, the
// caller's to close.
int memory_file_descriptor(const uint8_t* data, size_t size);
