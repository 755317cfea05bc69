#pragma once
// The flic that the benchmarks decode: a file named on the command line, else the built-in
// animation that the build wrote, else one generated here with the project's encoder.
#include <cstdint>
#include <string>
#include <vector>

struct BenchFlic {
  std::string origin;          // where it came from, for the benchmark context
  std::vector<uint8_t> bytes;  // the flic alone, from its header on
};

// `path` empty: the built-in animation when the build has written it, else a generated one.
// False with a message on stderr when a named file is not a flic.
bool load_bench_flic(const std::string& path, BenchFlic& flic);
