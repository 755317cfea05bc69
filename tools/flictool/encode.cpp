// flictool encode: PNG pictures to an FLI or FLC file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "tools/encoder/flic_encoder.h"
#include "tools/encoder/output_file.h"
#include "tools/encoder/png_picture.h"
#include "tools/flictool/commands.h"

namespace {

constexpr uint32_t DEFAULT_FLI_SPEED = 7;    // jiffies: 100 ms
constexpr uint32_t DEFAULT_FLC_SPEED = 100;  // milliseconds

struct EncodeOptions {
  FlicKind kind = FlicKind::FLI;
  bool kind_given = false;
  long speed = -1;
  const char* out = nullptr;
  std::vector<const char*> frames;
};

void print_encode_usage(FILE* to) {
  std::fprintf(to,
               "usage: flictool encode [--fli|--flc] [--speed N] OUT FRAME.png...\n"
               "\n"
               "Encodes the PNG pictures, in the order given, as the frames of one flic.\n"
               "  --fli      Autodesk FLI, 6-bit palette (the default, or --flc when OUT ends in .flc)\n"
               "  --flc      Autodesk FLC, 8-bit palette\n"
               "  --speed N  frame interval: jiffies of 1/70 s for FLI (default 7),\n"
               "             milliseconds for FLC (default 100)\n"
               "Pictures may be indexed (their palette is used) or RGB/RGBA with at most 256\n"
               "colours after each component is cut to 6 bits; alpha is ignored. All frames must\n"
               "have one size. OUT is replaced only once the whole flic is written.\n");
}

bool ends_with(const char* text, const char* tail) {
  size_t a = std::strlen(text);
  size_t b = std::strlen(tail);
  return a >= b && strcasecmp(text + a - b, tail) == 0;
}

// Returns -1 to go on, otherwise the exit status.
int parse_encode_options(int argc, char** argv, EncodeOptions& o) {
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      print_encode_usage(stdout);
      return 0;
    } else if (std::strcmp(a, "--fli") == 0 || std::strcmp(a, "--flc") == 0) {
      o.kind = a[4] == 'i' ? FlicKind::FLI : FlicKind::FLC;
      o.kind_given = true;
    } else if (std::strcmp(a, "--speed") == 0 && i + 1 < argc) {
      char* end = nullptr;
      o.speed = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || o.speed < 0) {
        std::fprintf(stderr, "flictool encode: bad speed '%s'\n", argv[i]);
        return 2;
      }
    } else if (a[0] == '-' && a[1] != '\0') {
      std::fprintf(stderr, "flictool encode: unknown option '%s' (see --help)\n", a);
      return 2;
    } else if (o.out == nullptr) {
      o.out = a;
    } else {
      o.frames.push_back(a);
    }
  }
  if (o.out == nullptr || o.frames.empty()) {
    print_encode_usage(stderr);
    return 2;
  }
  if (!o.kind_given && ends_with(o.out, ".flc")) o.kind = FlicKind::FLC;
  if (o.speed < 0) o.speed = o.kind == FlicKind::FLI ? DEFAULT_FLI_SPEED : DEFAULT_FLC_SPEED;
  return -1;
}

int fail_frame(const char* path, const char* reason) {
  std::fprintf(stderr, "flictool encode: %s: %s\n", path, reason);
  return 1;
}

int encode_frames(const EncodeOptions& o, FlicEncoder& encoder) {
  ColourAssignment colours;
  PngPicture picture;
  FlicFrame frame;
  std::string error;
  for (size_t i = 0; i < o.frames.size(); ++i) {
    const char* path = o.frames[i];
    if (read_png_picture(path, picture, error) < 0) return fail_frame(path, error.c_str());
    if (i == 0) {
      ResultCode begun = begin_flic(encoder, o.kind, static_cast<uint32_t>(o.speed),
                                    static_cast<int16_t>(picture.width),
                                    static_cast<int16_t>(picture.height));
      if (begun < 0) return fail_frame(path, encoder_result_text(begun));
    } else if (picture.width != encoder.width || picture.height != encoder.height) {
      std::fprintf(stderr, "flictool encode: %s: %dx%d, but the first frame is %dx%d\n", path,
                   picture.width, picture.height, encoder.width, encoder.height);
      return 1;
    }
    ResultCode made = picture_to_frame(picture, colours, frame);
    if (made == PNG_TOO_MANY_COLOURS) return fail_frame(path, "more than 256 colours");
    ResultCode added = made < 0 ? made : add_flic_frame(encoder, frame);
    if (added < 0) return fail_frame(path, encoder_result_text(added));
  }
  return 0;
}

}  // namespace

int flictool_encode(int argc, char** argv) {
  EncodeOptions o;
  int status = parse_encode_options(argc, argv, o);
  if (status >= 0) return status;
  FlicEncoder encoder;
  status = encode_frames(o, encoder);
  if (status != 0) return status;
  int width = encoder.width;
  int height = encoder.height;
  std::vector<uint8_t> bytes;
  ResultCode finished = finish_flic(encoder, bytes);
  if (finished < 0) return fail_frame(o.out, encoder_result_text(finished));
  if (write_file_replacing(o.out, bytes) < 0) {
    std::fprintf(stderr, "flictool encode: %s: cannot write: %s\n", o.out, std::strerror(errno));
    return 1;
  }
  std::printf("%s: %s, %zu frames, %dx%d, %zu bytes\n", o.out,
              o.kind == FlicKind::FLI ? "FLI" : "FLC", o.frames.size(), width, height,
              bytes.size());
  return 0;
}
