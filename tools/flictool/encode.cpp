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
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/output_safety.h"

namespace {

constexpr uint32_t DEFAULT_FLI_SPEED = 7;    // jiffies: 100 ms
constexpr uint32_t DEFAULT_FLC_SPEED = 100;  // milliseconds

struct EncodeOptions {
  FlicKind kind = FlicKind::FLI;
  bool kind_given = false;
  long long speed = -1;
  const char* speed_text = nullptr;
  const char* out = nullptr;
  bool force = false;
  std::vector<const char*> frames;
};

const char USAGE[] =
    "usage: flictool encode [OPTIONS] -o OUT FRAME.png...\n"
    "       flictool encode [OPTIONS] OUT.fli|OUT.flc FRAME.png...\n"
    "\n"
    "Encodes the PNG pictures, in the order given, as the frames of one flic.\n"
    "  -o, --output OUT  the flic to write; without -o, the first name is OUT only when it\n"
    "                    ends in .fli or .flc\n"
    "  --fli             Autodesk FLI, 6-bit palette (the default, or --flc when OUT ends in .flc)\n"
    "  --flc             Autodesk FLC, 8-bit palette\n"
    "  --speed N         frame interval: jiffies of 1/70 s for FLI (0..65535, default 7),\n"
    "                    milliseconds for FLC (default 100)\n"
    "  -f, --force       replace OUT even when it is not a flic (an input never)\n"
    "Pictures may be indexed (their palette is used) or RGB/RGBA with at most 256\n"
    "colours after each component is cut to 6 bits; alpha is ignored. All frames must\n"
    "have one size. OUT is replaced only once the whole flic is written.\n";

constexpr long long MAX_FLI_SPEED = 65535;
constexpr long long MAX_FLC_SPEED = 0xFFFFFFFFll;

bool ends_with(const char* text, const char* tail) {
  size_t a = std::strlen(text);
  size_t b = std::strlen(tail);
  return a >= b && strcasecmp(text + a - b, tail) == 0;
}

bool is_flic_name(const char* name) { return ends_with(name, ".fli") || ends_with(name, ".flc"); }

enum EncodeOption { OUTPUT, FLI, FLC, SPEED, FORCE };

// Returns -1 to go on, otherwise the exit status.
int parse_encode_options(int argc, char** argv, EncodeOptions& o) {
  CommandLine line{"flictool encode", USAGE, {}};
  const int parsed = parse_command_line(
      line, argc, argv,
      {{"output", 'o', "OUT", OUTPUT},
       {"fli", 0, nullptr, FLI},
       {"flc", 0, nullptr, FLC},
       {"speed", 0, "N", SPEED},
       {"force", 'f', nullptr, FORCE}},
      [&](int id, const char* value) -> const char* {
        char* end = nullptr;
        switch (id) {
          case OUTPUT: o.out = value; break;
          case FLI:
          case FLC:
            o.kind = id == FLI ? FlicKind::FLI : FlicKind::FLC;
            o.kind_given = true;
            break;
          case FORCE: o.force = true; break;
          case SPEED:
            o.speed = std::strtoll(value, &end, 10);
            if (end == value || *end != '\0' || o.speed < 0 || o.speed > MAX_FLC_SPEED) return "want a whole number of jiffies (FLI) or milliseconds (FLC)";
            o.speed_text = value;
            break;
        }
        return nullptr;
      });
  if (parsed >= 0) return parsed;
  size_t first_frame = 0;
  if (o.out == nullptr) {
    // Without -o the first name is the output only where it cannot be a forgotten output name
    // in front of the frames: `encode 0*.png` must not write over the first picture.
    if (line.operands.empty()) return usage_error(line, "no output given (name it with -o OUT)");
    if (!is_flic_name(line.operands[0])) {
      return usage_error(line, "'%s' is not a .fli or .flc name, so it is not taken as the output (name the output with -o OUT)",
                         line.operands[0]);
    }
    o.out = line.operands[0];
    first_frame = 1;
  }
  o.frames.assign(line.operands.begin() + static_cast<long>(first_frame), line.operands.end());
  if (o.frames.empty()) return usage_error(line, "no frames given");
  if (!o.kind_given && ends_with(o.out, ".flc")) o.kind = FlicKind::FLC;
  if (o.speed > (o.kind == FlicKind::FLI ? MAX_FLI_SPEED : MAX_FLC_SPEED)) {
    return usage_error(line, "bad value '%s' for --speed: an FLI's speed is 0..65535 jiffies of 1/70 s", o.speed_text);
  }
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
  std::vector<std::string> inputs(o.frames.begin(), o.frames.end());
  if (!output_allowed({"flictool encode", {FileKind::FLIC}, "a flic", inputs, o.force}, o.out)) return 1;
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
