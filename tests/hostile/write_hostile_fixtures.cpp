// Writes every hostile flic as a file of its own into a folder, so the fuzz targets can replay
// them under the sanitizers beside their corpus.
#include <cstdio>
#include <string>

#include "tests/hostile/hostile_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  for (const HostileFixture& fixture : hostile_fixtures()) {
    const std::string path = std::string(argv[1]) + "/" + fixture.name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr ||
        std::fwrite(fixture.flic.data(), 1, fixture.flic.size(), file) != fixture.flic.size()) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      if (file != nullptr) std::fclose(file);
      return 1;
    }
    std::fclose(file);
  }
  return 0;
}
