/*
 * Turns a result code and a PackReport into lines for the user and an exit status.
 * print_pack_result hands negative results to print_pack_failure, which chooses its wording by the
 * fields that are filled in; other results, a corrected size field included, give 0.
 */
#include "tools/pack/pack_report.h"

#include <cstdio>
#include <cstring>

#include "tools/encoder/output_file.h"

int print_pack_failure(const char* program, const char* text, const PackReport& report) {
  if (!report.failed_path.empty()) {
    std::fprintf(stderr, "%s: %s: %s (%s)\n", program, report.failed_path.c_str(), text,
                 read_failure_text(report.error_number));
  } else if (report.bad_frame != 0) {
    std::fprintf(stderr, "%s: frame %u: %s\n", program, report.bad_frame, text);
  } else {
    std::fprintf(stderr, "%s: %s\n", program, text);
  }
  return 1;
}

int print_pack_result(const char* program, const char* out_path, ResultCode result,
                      const PackReport& report, bool verbose) {
  if (result < 0) return print_pack_failure(program, status_text(result), report);
  if (result == PACK_SIZE_FIXED) {
    std::fprintf(stderr, "%s: note: the flic's size field said %u, set to %u (its length) in %s\n",
                 program, report.old_size_field, report.flic_bytes, out_path);
  }
  if (verbose) {
    // The flic follows the image directly, so the image's length is printed again as the flic's
    // offset.
    std::printf("%s: image %u bytes, flic %u bytes at offset %u", out_path, report.image_bytes,
                report.flic_bytes, report.image_bytes);
    if (report.replaced_bytes > 0) {
      std::printf(" (in place of the %u-byte flic the image had behind it)", report.replaced_bytes);
    }
    std::printf("\n");
  }
  return 0;
}
