#pragma once
// A whole file's bytes as a string, for tests that check what a writer left; empty when the
// file cannot be read.
#include <fstream>
#include <sstream>
#include <string>

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
