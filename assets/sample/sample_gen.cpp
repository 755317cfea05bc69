// Build step: synthesises the built-in chime and writes it as the SAMPLE_DATA array.
//   glimmer_sample_gen <out.cpp>
#include <cstdio>
#include <vector>

#include "assets/array_source.h"
#include "assets/sample/chime_synth.h"
#include "assets/sample/sample_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glimmer_sample_gen <out.cpp>\n");
    return 2;
  }
  std::vector<uint8_t> sample(SAMPLE_BYTES);
  synthesise_chime(sample.data(), sample.size(), SAMPLE_RATE_HZ);
  if (write_array_source(argv[1], "assets/sample/sample_data.h", "SAMPLE_DATA",
                         "assets/sample/chime_synth.cpp", sample.data(), sample.size()) < 0) {
    std::fprintf(stderr, "glimmer_sample_gen: error: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
