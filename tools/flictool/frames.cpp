// flictool frames: every frame of a flic decoded onto a picture of the flic's own size, written
// as PNG files or as raw palette indices with the palette after each frame.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flic/flic_locate.h"
#include "flic/memory_playback.h"
#include "flic/result_text.h"
#include "platform/machine.h"
#include "platform/png_write.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/record_walk.h"

namespace {

const char USAGE[] =
    "usage: flictool frames FILE OUTDIR [--raw]\n"
    "\n"
    "Decodes frames 1 to the header's frame count of FILE in order, starting from an all-zero\n"
    "picture and palette, onto a picture of the flic's own size, and writes each one into OUTDIR\n"
    "(created when missing) as 000001.png, 000002.png, ... in RGB from the palette after that\n"
    "frame. The ring frame is not decoded.\n"
    "\n"
    "  --raw   instead, one file OUTDIR/frames.raw holding for each frame its width x height\n"
    "          palette indices, row by row, followed by the 768 palette values (red, green, blue\n"
    "          of entries 0..255, each 0..63) after that frame\n"
    "\n"
    "FILE is an FLI or FLC file, or a program image with a flic packed behind it. On a bad\n"
    "file a one-line message names the fault and the exit status is 1; the frames decoded\n"
    "before it are written. Usage errors exit with 2.\n";

// Enough for the largest frame of any flic a tool is likely to meet; the machine hands out
// only what is asked for.
constexpr uint64_t TOOL_MEMORY_BYTES = 512ull * 1024 * 1024;

struct FramesOptions {
  const char* file = nullptr;
  const char* outdir = nullptr;
  bool raw = false;
};

// 0 when the arguments are usable, else the exit status to end with.
int parse_options(int argc, char** argv, FramesOptions& options) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(USAGE, stdout);
      return -1;
    }
    if (std::strcmp(argv[i], "--raw") == 0) {
      options.raw = true;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "flictool frames: unknown option '%s'\n", argv[i]);
      return 2;
    } else if (options.file == nullptr) {
      options.file = argv[i];
    } else if (options.outdir == nullptr) {
      options.outdir = argv[i];
    } else {
      std::fprintf(stderr, "flictool frames: too many arguments (see --help)\n");
      return 2;
    }
  }
  if (options.outdir == nullptr) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  return 0;
}

uint8_t eight_bit(uint8_t six_bit) {
  const unsigned v = six_bit & 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

bool write_png_frame(const std::string& outdir, const MemoryPlayback& playback) {
  char name[32];
  std::snprintf(name, sizeof name, "/%06u.png", playback.frames_decoded);
  std::vector<uint8_t> rgb(playback.pixels.size() * 3);
  for (size_t i = 0; i < playback.pixels.size(); ++i) {
    const uint8_t* entry = playback.palette + playback.pixels[i] * 3;
    for (int k = 0; k < 3; ++k) rgb[i * 3 + static_cast<size_t>(k)] = eight_bit(entry[k]);
  }
  const DisplaySurface& surface = playback.devices.display;
  return write_png_rgb((outdir + name).c_str(), surface.width, surface.height, rgb.data(), false);
}

bool write_raw_frame(FILE* raw, const MemoryPlayback& playback) {
  return std::fwrite(playback.pixels.data(), 1, playback.pixels.size(), raw) == playback.pixels.size() &&
         std::fwrite(playback.palette, 1, sizeof playback.palette, raw) == sizeof playback.palette;
}

struct Output {
  std::string outdir;
  FILE* raw = nullptr;
};

bool open_output(const FramesOptions& options, Output& output) {
  output.outdir = options.outdir;
  std::error_code error;
  std::filesystem::create_directories(output.outdir, error);
  if (error) {
    std::fprintf(stderr, "flictool frames: %s: %s\n", options.outdir, error.message().c_str());
    return false;
  }
  if (!options.raw) return true;
  const std::string path = output.outdir + "/frames.raw";
  output.raw = std::fopen(path.c_str(), "wb");
  if (output.raw == nullptr) {
    std::fprintf(stderr, "flictool frames: %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Decodes and writes every frame; the exit status.
int write_frames(const FramesOptions& options, MemoryPlayback& playback, Output& output) {
  const uint32_t frames = playback.reader.header.frames;
  const uint32_t cut = first_cut_record(options.file, playback.reader.file_offset,
                                        playback.reader.header.frame1_offset, frames);
  for (uint32_t n = 1; n <= frames; ++n) {
    if (n == cut) {
      std::fprintf(stderr, "flictool frames: %s: frame %u: cut short by the end of the file (%u frames written)\n",
                   options.file, n, n - 1);
      return 1;
    }
    const ResultCode result = decode_next_frame(playback);
    if (result < 0) {
      std::fprintf(stderr, "flictool frames: %s: frame %u: %s (%u frames written)\n", options.file, n,
                   result_text(result), n - 1);
      return 1;
    }
    const bool written = output.raw != nullptr ? write_raw_frame(output.raw, playback)
                                               : write_png_frame(output.outdir, playback);
    if (!written) {
      std::fprintf(stderr, "flictool frames: %s: cannot write frame %u\n", options.outdir, n);
      return 1;
    }
  }
  std::printf("%u frames of %dx%d written to %s\n", frames, playback.devices.display.width,
              playback.devices.display.height, options.outdir);
  return 0;
}

int run_frames(const FramesOptions& options) {
  MemoryPlayback playback{};
  const ResultCode result = open_memory_playback(playback, options.file, locate_flic(options.file));
  if (result < 0) {
    std::fprintf(stderr, "flictool frames: %s: %s\n", options.file, result_text(result));
    return 1;
  }
  Output output;
  int status = 1;
  if (open_output(options, output)) status = write_frames(options, playback, output);
  if (output.raw != nullptr && std::fclose(output.raw) != 0 && status == 0) {
    std::fprintf(stderr, "flictool frames: %s: cannot write frames.raw\n", options.outdir);
    status = 1;
  }
  close_memory_playback(playback);
  return status;
}

}  // namespace

int flictool_frames(int argc, char** argv) {
  FramesOptions options;
  const int parsed = parse_options(argc, argv, options);
  if (parsed != 0) return parsed < 0 ? 0 : parsed;
  MachineConfig config = default_machine_config();
  config.memory_bytes = TOOL_MEMORY_BYTES;
  Machine* machine = create_machine(config);
  Machine* previous = make_machine_current(machine);
  const int status = run_frames(options);
  make_machine_current(previous);
  destroy_machine(machine);
  return status;
}
