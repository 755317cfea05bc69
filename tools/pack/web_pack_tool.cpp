// glimmer_web_pack IMAGE_DIR FLIC OUT: the page packer on its own, for the web build to run.
// OUT ending in ".html" is one self-contained page, anything else a folder of three files.
#include <cstdio>

#include "tools/pack/web_page.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: glimmer_web_pack IMAGE_DIR FLIC OUT\n");
    return 2;
  }
  PackReport report;
  ResultCode result = write_web_page(argv[1], argv[2], argv[3], report);
  return print_web_page_result("glimmer_web_pack", result, report);
}
