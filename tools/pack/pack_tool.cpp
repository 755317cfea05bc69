// glimmer_pack_tool IMAGE FLIC OUT: the packer on its own, for the build to run after linking.
#include <cstdio>

#include "tools/pack/pack_executable.h"
#include "tools/pack/pack_report.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: glimmer_pack_tool IMAGE FLIC OUT\n");
    return 2;
  }
  PackReport report;
  ResultCode result = pack_executable(argv[1], argv[2], argv[3], &report);
  return print_pack_result("glimmer_pack_tool", argv[3], result, report, false);
}
