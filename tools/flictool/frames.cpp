// flictool frames: every frame of a flic decoded onto a picture of the flic's own size, written
// as PNG files or as raw palette indices with the palette after each frame.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flic/flic_file.h"
#include "platform/png_write.h"
#include "tools/encoder/output_file.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/output_safety.h"

namespace {

const char USAGE[] =
    "usage: flictool frames [--raw] [--force] FILE [-o] OUTDIR\n"
    "\n"
    "Decodes frames 1 to the header's frame count of FILE in order, starting from an all-zero\n"
    "picture and palette, onto a picture of the flic's own size, and writes each one into OUTDIR\n"
    "(created when missing) as 000001.png, 000002.png, ... in RGB from the palette after that\n"
    "frame. The ring frame is not decoded.\n"
    "\n"
    "  -o, --output OUTDIR  the folder to write into (or give it after FILE)\n"
    "  --raw        instead, one file OUTDIR/frames.raw holding for each frame its width x\n"
    "               height palette indices, row by row, followed by the 768 palette values\n"
    "               (red, green, blue of entries 0..255, each 0..63) after that frame\n"
    "  -f, --force  replace files of those names that are not this command's own output\n"
    "\n"
    "Each file is written under a temporary name and renamed once complete; FILE itself is\n"
    "never replaced.\n"
    "\n"
    "FILE is an FLI or FLC file, or a program image with a flic packed behind it. A frame\n"
    "that the end of the file cuts short is decoded as the player decodes it, with zeros for\n"
    "the missing bytes, and a line on standard error names it and the bytes it lacks. On a bad\n"
    "file a one-line message names the fault and the exit status is 1; the frames decoded\n"
    "before it are written. Usage errors exit with 2.\n";

struct FramesOptions {
  const char* file = nullptr;
  const char* outdir = nullptr;
  bool raw = false;
  bool force = false;
};

enum FramesOption { RAW, FORCE, OUTPUT };

// -1 when the arguments are usable, else the exit status to end with.
int parse_options(int argc, char** argv, FramesOptions& options) {
  CommandLine line{"flictool frames", USAGE, {}};
  const int parsed = parse_command_line(
      line, argc, argv, {{"raw", 0, nullptr, RAW}, {"force", 'f', nullptr, FORCE}, {"output", 'o', "OUTDIR", OUTPUT}},
      [&](int id, const char* value) -> const char* {
        if (id == RAW) options.raw = true;
        if (id == FORCE) options.force = true;
        if (id == OUTPUT) options.outdir = value;
        return nullptr;
      });
  if (parsed >= 0) return parsed;
  const size_t wanted = options.outdir == nullptr ? 2 : 1;
  if (line.operands.size() < wanted) {
    return usage_error(line, line.operands.empty() ? "no FILE given" : "no OUTDIR given");
  }
  if (line.operands.size() > wanted) return usage_error(line, "'%s' is one argument too many", line.operands[wanted]);
  options.file = line.operands[0];
  if (options.outdir == nullptr) options.outdir = line.operands[1];
  return -1;
}

std::string png_name(const std::string& outdir, uint32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/%06u.png", frame);
  return outdir + name;
}

uint8_t eight_bit(uint8_t six_bit) {
  const unsigned v = six_bit & 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

bool write_png_frame(const std::string& outdir, const FlicDecoder& decoder) {
  std::vector<uint8_t> rgb(decoder.pixels.size() * 3);
  for (size_t i = 0; i < decoder.pixels.size(); ++i) {
    const uint8_t* entry = decoder.palette + decoder.pixels[i] * 3;
    for (int k = 0; k < 3; ++k) rgb[i * 3 + static_cast<size_t>(k)] = eight_bit(entry[k]);
  }
  const DisplaySurface& surface = decoder.surface;
  return write_aside_and_rename(png_name(outdir, decoder.frames_decoded), [&](const std::string& temp) {
    return write_png_rgb(temp.c_str(), surface.width, surface.height, rgb.data(), false);
  });
}

bool write_raw_frame(FILE* raw, const FlicDecoder& decoder) {
  return std::fwrite(decoder.pixels.data(), 1, decoder.pixels.size(), raw) == decoder.pixels.size() &&
         std::fwrite(decoder.palette, 1, sizeof decoder.palette, raw) == sizeof decoder.palette;
}

struct Output {
  std::string outdir;
  std::string raw_path;  // the temporary file the raw frames go into, renamed at the end
  FILE* raw = nullptr;
  bool write_failed = false;
};

// Every name the run will write must be free, or one of its own outputs: a PNG for a picture; a
// frames.raw (which has no mark of its own) that holds whole frames of this flic's size.
bool outputs_allowed(const FramesOptions& options, const FlicDecoder& decoder) {
  OutputRule rule{"flictool frames", {FileKind::PNG}, "a PNG picture", {options.file}, options.force};
  const std::string outdir = options.outdir;
  if (options.raw) {
    const std::string path = outdir + "/frames.raw";
    const DisplaySurface& surface = decoder.surface;
    const uint64_t frame_bytes = uint64_t{static_cast<uint32_t>(surface.width * surface.height)} + 768;
    std::error_code error;
    const uintmax_t length = std::filesystem::file_size(path, error);
    const bool whole_frames = file_kind(path) == FileKind::OTHER && !error && length % frame_bytes == 0;
    rule.own = whole_frames ? std::vector<FileKind>{FileKind::OTHER} : std::vector<FileKind>{};
    rule.own_name = "raw frames of this flic's size";
    return output_allowed(rule, path);
  }
  for (uint32_t n = 1; n <= decoder.file.reader.header.frames; ++n) {
    if (!output_allowed(rule, png_name(outdir, n))) return false;
  }
  return true;
}

bool open_output(const FramesOptions& options, const FlicDecoder& decoder, Output& output) {
  output.outdir = options.outdir;
  std::error_code error;
  std::filesystem::create_directories(output.outdir, error);
  if (error) {
    std::fprintf(stderr, "flictool frames: %s: %s\n", options.outdir, error.message().c_str());
    return false;
  }
  if (!outputs_allowed(options, decoder)) return false;
  if (!options.raw) return true;
  output.raw_path = output.outdir + "/frames.raw.partXXXXXX";
  const int fd = ::mkstemp(output.raw_path.data());
  output.raw = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (output.raw == nullptr) {
    std::fprintf(stderr, "flictool frames: %s: %s\n", output.raw_path.c_str(), std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return false;
  }
  return true;
}

// Decodes and writes every frame; the exit status.
int write_frames(const FramesOptions& options, FlicDecoder& decoder, Output& output) {
  const uint32_t frames = decoder.file.reader.header.frames;
  for (uint32_t n = 1; n <= frames; ++n) {
    if (decode_next_frame(decoder) < 0) {
      std::fprintf(stderr, "flictool frames: %s: %s (%u frame%s written)\n", options.file,
                   flic_fault_text(decoder.file.fault).c_str(), n - 1, n - 1 == 1 ? "" : "s");
      return 1;
    }
    if (decoder.missing > 0) {
      std::fprintf(stderr, "flictool frames: %s: frame %u is cut short by the end of the file: %llu byte%s missing, decoded as zeros as the player reads them\n",
                   options.file, n, static_cast<unsigned long long>(decoder.missing), decoder.missing == 1 ? "" : "s");
    }
    const bool written = output.raw != nullptr ? write_raw_frame(output.raw, decoder)
                                               : write_png_frame(output.outdir, decoder);
    if (!written) {
      output.write_failed = true;
      std::fprintf(stderr, "flictool frames: %s: cannot write frame %u\n", options.outdir, n);
      return 1;
    }
  }
  std::printf("%u frame%s of %dx%d written to %s\n", frames, frames == 1 ? "" : "s", decoder.surface.width,
              decoder.surface.height, options.outdir);
  return 0;
}

int run_frames(const FramesOptions& options) {
  FlicDecoder decoder{};
  if (open_flic_decoder(decoder, options.file) < 0) {
    std::fprintf(stderr, "flictool frames: %s: %s\n", options.file, flic_fault_text(decoder.file.fault).c_str());
    return 1;
  }
  Output output;
  int status = 1;
  const bool opened = open_output(options, decoder, output);
  if (opened) status = write_frames(options, decoder, output);
  if (output.raw != nullptr) {
    // The frames decoded before a bad one are kept; a failed write keeps nothing.
    bool kept = std::fclose(output.raw) == 0 && !output.write_failed;
    if (!kept && status == 0) {
      std::fprintf(stderr, "flictool frames: %s: cannot write frames.raw\n", options.outdir);
      status = 1;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    kept = kept && ::chmod(output.raw_path.c_str(), 0666 & ~mask) == 0 &&
           ::rename(output.raw_path.c_str(), (output.outdir + "/frames.raw").c_str()) == 0;
    if (!kept) ::unlink(output.raw_path.c_str());
  }
  close_flic_decoder(decoder);
  return status;
}

}  // namespace

int flictool_frames(int argc, char** argv) {
  FramesOptions options;
  const int parsed = parse_options(argc, argv, options);
  if (parsed >= 0) return parsed;
  return run_frames(options);
}
