#pragma once
// Finding where a named object of an ELF executable lies in the file, from its symbol table.
#include <cstddef>
#include <cstdint>
#include <vector>

// The file offset of symbol `name` (in .symtab or .dynsym) when `image` is a little-endian ELF
// file that defines it inside a section with file contents; false otherwise.
bool elf_symbol_file_offset(const std::vector<uint8_t>& image, const char* name, size_t& offset);
