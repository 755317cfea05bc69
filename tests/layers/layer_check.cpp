// layer_check ROOT TABLE: every #include under ROOT against the table of allowed directions.
// Prints one line per include that breaks it and exits 1; exits 2 when the table is unusable.
#include <cstdio>
#include <string>

#include "tests/layers/layer_rules.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: layer_check ROOT TABLE\n");
    return 2;
  }
  LayerTable table;
  std::string error;
  if (!read_layer_table(argv[2], table, error)) {
    std::fprintf(stderr, "layer_check: %s\n", error.c_str());
    return 2;
  }
  const LayerReport report = check_layers(argv[1], table);
  for (const std::string& fault : report.faults) std::fprintf(stderr, "%s\n", fault.c_str());
  if (!report.faults.empty()) {
    std::fprintf(stderr, "layer_check: %zu includes or files break %s\n", report.faults.size(),
                 argv[2]);
    return 1;
  }
  std::printf("layer_check: %d includes in %d files follow %s\n", report.includes, report.files,
              argv[2]);
  return 0;
}
