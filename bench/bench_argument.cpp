/*
 * Compacts argv in place while pulling out one option's value.
 */
#include "bench/bench_argument.h"

#include <cstring>

std::string take_bench_argument(int& argc, char** argv, const char* prefix) {
  const size_t length = std::strlen(prefix);
  std::string value;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, length) == 0) {
      value = argv[i] + length;
    } else {
      // kept never exceeds i, so no unread argument is overwritten.
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return value;
}
