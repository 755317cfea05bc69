// flictool pack: put a flic behind the program image.
#include <cstdio>
#include <cstring>

#include "tools/flictool/commands.h"
#include "tools/pack/pack_executable.h"
#include "tools/pack/pack_report.h"

namespace {

void print_pack_usage(FILE* to) {
  std::fprintf(to,
               "usage: flictool pack IMAGE FLIC OUT\n"
               "\n"
               "Writes OUT: the program IMAGE with FLIC appended, and the image's length patched\n"
               "into its animation-offset slot (found by its marker, which must occur once).\n"
               "A wrong size field in the flic's header is corrected in the copy, with a note.\n"
               "OUT gets IMAGE's permissions and is replaced only once it is complete.\n");
}

}  // namespace

int flictool_pack(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      print_pack_usage(stdout);
      return 0;
    }
  }
  if (argc != 3) {
    print_pack_usage(stderr);
    return 2;
  }
  PackReport report;
  ResultCode result = pack_executable(argv[0], argv[1], argv[2], &report);
  return print_pack_result("flictool pack", argv[2], result, report, true);
}
