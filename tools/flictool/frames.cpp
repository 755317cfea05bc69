// flictool frames: every frame of a flic decoded onto a picture of the flic's own size, written
// as PNG files or as raw palette indices with the palette after each frame.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flic/flic_file.h"
#include "frontends/output_folder.h"
#include "frontends/png_write.h"
#include "tools/encoder/input_budget.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/output_safety.h"

namespace {

const char USAGE[] =
    "usage: flictool frames [--raw] [--force] [--max-output SIZE] [--max-work N] FILE [-o] OUTDIR\n"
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
    "A flic of a few kilobytes can ask for hours of decoding: a raw output larger than\n"
    "--max-output is refused before anything is written, PNG pictures stop at the frame that\n"
    "would pass it, and a flic whose frames x width x height pass --max-work is refused before\n"
    "a frame is decoded.\n"
    "\n"
    "Each file is made new under a temporary name in OUTDIR, through the folder's descriptor\n"
    "(an OUTDIR that is a link is refused), and renamed once complete; FILE itself is\n"
    "never replaced. A raw output of 64 MiB or more is announced with its size before it is\n"
    "written (PNG pictures when they hold that much before compression), and a raw output is\n"
    "refused when the file system has not that much room. A failed write (a full disk)\n"
    "names the file and the reason, leaves the pictures written before it whole, and takes\n"
    "away the unfinished one and a folder the command made and left empty.\n"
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
  uint64_t max_output = DEFAULT_MAX_OUTPUT_BYTES;
  uint64_t max_work = DEFAULT_MOST_WORK;
};

enum FramesOption { RAW, FORCE, OUTPUT, MAX_OUTPUT, MAX_WORK };

// -1 when the arguments are usable, else the exit status to end with.
int parse_options(int argc, char** argv, FramesOptions& options) {
  const std::string usage = USAGE + limits_help({Limit::WORK, Limit::OUTPUT});
  CommandLine line{"flictool frames", usage.c_str(), {}};
  const int parsed = parse_command_line(
      line, argc, argv,
      {{"raw", 0, nullptr, RAW},
       {"force", 'f', nullptr, FORCE},
       {"output", 'o', "OUTDIR", OUTPUT},
       {limit_entry(Limit::OUTPUT).option, 0, "SIZE", MAX_OUTPUT},
       {limit_entry(Limit::WORK).option, 0, "N", MAX_WORK}},
      [&](int id, const char* value) -> const char* {
        if (id == RAW) options.raw = true;
        if (id == FORCE) options.force = true;
        if (id == OUTPUT) options.outdir = value;
        if (id == MAX_OUTPUT) return parse_limit(Limit::OUTPUT, value, options.max_output);
        if (id == MAX_WORK) return parse_limit(Limit::WORK, value, options.max_work);
        return nullptr;
      });
  if (parsed >= 0) return parsed;
  const int counted = expect_operands(line, options.outdir == nullptr ? 2 : 1, {"no FILE given", "no OUTDIR given"});
  if (counted >= 0) return counted;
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

// The output folder, opened once; every file goes in through its descriptor. The folders the
// command made on the way are taken away again unless the run succeeded, once they are empty,
// also when the host's memory runs out on the way and the command ends through its edge. Made
// before the outputs, so that it goes after them.
struct MadeFolder {
  OutputFolder folder;
  bool kept = false;
  MadeFolder() = default;
  MadeFolder(const MadeFolder&) = delete;
  MadeFolder& operator=(const MadeFolder&) = delete;
  ~MadeFolder() {
    if (!kept) remove_made_outputs(folder);
  }
};

struct Output {
  std::string outdir;
  OutputFolder* folder = nullptr;
  TemporaryOutput raw_temp;  // the raw frames, renamed to frames.raw at the end
  FILE* raw = nullptr;
  bool write_failed = false;
  uint64_t written = 0;      // bytes of finished output so far
  uint64_t max_output = 0;
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() {
    if (raw != nullptr) std::fclose(raw);
    drop_temporary_output(raw_temp);
  }
};

std::string raw_name(const std::string& outdir) { return outdir + "/frames.raw"; }

// The frame as a PNG beside its name, kept only when it fits under the limit with the pictures
// before it. False with the one line said.
bool write_png_frame(const FramesOptions& options, const FlicDecoder& decoder, Output& output) {
  std::vector<uint8_t> rgb(decoder.pixels.size() * 3);
  for (size_t i = 0; i < decoder.pixels.size(); ++i) {
    const uint8_t* entry = decoder.palette + decoder.pixels[i] * 3;
    for (int k = 0; k < 3; ++k) rgb[i * 3 + static_cast<size_t>(k)] = eight_bit(entry[k]);
  }
  const std::string path = png_name(output.outdir, decoder.frames_decoded);
  const std::string name = file_name_part(path);
  const std::string temp = temporary_output_name(name);
  const DisplaySurface& surface = decoder.surface;
  const int dir_fd = output.folder->fd;
  struct stat written {};
  if (!write_png_rgb(dir_fd, temp.c_str(), surface.width, surface.height, rgb.data(), false)) {
    std::fprintf(stderr, "flictool frames: %s: cannot write: %s\n", shown_name(path).c_str(), std::strerror(errno));
    return false;
  }
  // Made by this run: the one temporary it may take away again.
  const bool measured = ::fstatat(dir_fd, temp.c_str(), &written, AT_SYMLINK_NOFOLLOW) == 0;
  const auto bytes = static_cast<uint64_t>(written.st_size);
  if (measured && output.written + bytes > output.max_output) {
    ::unlinkat(dir_fd, temp.c_str(), 0);
    std::fprintf(stderr, "flictool frames: %s: frame %u would take the pictures past %s, which --max-output allows (%u written)\n",
                 shown_name(options.outdir).c_str(), decoder.frames_decoded, byte_size_text(output.max_output).c_str(),
                 decoder.frames_decoded - 1);
    return false;
  }
  if (!measured || ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(dir_fd, temp.c_str(), 0);
    std::fprintf(stderr, "flictool frames: %s: cannot write: %s\n", shown_name(path).c_str(), std::strerror(error));
    return false;
  }
  output.written += bytes;
  return true;
}

bool write_raw_frame(FILE* raw, const FlicDecoder& decoder) {
  return std::fwrite(decoder.pixels.data(), 1, decoder.pixels.size(), raw) == decoder.pixels.size() &&
         std::fwrite(decoder.palette, 1, sizeof decoder.palette, raw) == sizeof decoder.palette;
}

uint64_t raw_frame_bytes(const FlicDecoder& decoder) {
  return uint64_t{decoder.pixels.size()} + sizeof decoder.palette;
}

// The raw output's size is known before a frame is decoded: more than the limit or than the
// file system's room is refused before anything is written, and a large one is announced.
bool raw_size_allowed(const FramesOptions& options, const FlicDecoder& decoder, const std::string& outdir) {
  const uint32_t frames = decoder.file.reader.header.frames;
  const uint64_t total = uint64_t{frames} * raw_frame_bytes(decoder);
  const std::string path = raw_name(outdir);
  if (total > options.max_output) {
    std::fprintf(stderr, "flictool frames: %s: %u frames of %dx%d make %s, more than the %s --max-output allows\n",
                 shown_name(path).c_str(), frames, decoder.surface.width, decoder.surface.height, byte_size_text(total).c_str(),
                 byte_size_text(options.max_output).c_str());
    return false;
  }
  struct statvfs disk {};
  if (::statvfs(outdir.c_str(), &disk) == 0) {
    const uint64_t room = uint64_t{disk.f_bavail} * disk.f_frsize;
    if (total > room) {
      std::fprintf(stderr, "flictool frames: %s: %u frames of %dx%d make %s, and the disk has %s free\n",
                   shown_name(path).c_str(), frames, decoder.surface.width, decoder.surface.height,
                   byte_size_text(total).c_str(), byte_size_text(room).c_str());
      return false;
    }
  }
  if (total >= LARGE_OUTPUT_BYTES) {
    std::printf("writing %s to %s\n", byte_size_text(total).c_str(), shown_name(path).c_str());
    std::fflush(stdout);
  }
  return true;
}

// Every name the run will write must be free, or one of its own outputs: a PNG for a picture; a
// frames.raw (which has no mark of its own) that holds whole frames of this flic's size.
bool outputs_allowed(const FramesOptions& options, const FlicDecoder& decoder) {
  OutputRule rule{"flictool frames", {FileKind::PNG}, "a PNG picture", {options.file}, options.force};
  const std::string outdir = options.outdir;
  if (options.raw) {
    const std::string path = raw_name(outdir);
    const uint64_t frame_bytes = raw_frame_bytes(decoder);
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

bool open_output(const FramesOptions& options, const FlicDecoder& decoder, MadeFolder& folder, Output& output) {
  output.outdir = options.outdir;
  output.max_output = options.max_output;
  output.folder = &folder.folder;
  if (!open_output_folder(folder.folder, output.outdir, true)) {
    std::fprintf(stderr, "flictool frames: %s: %s\n", shown_name(folder.folder.path).c_str(), output_folder_failure_text(errno));
    return false;
  }
  if (!outputs_allowed(options, decoder)) return false;
  if (!options.raw) {
    // How much the pictures take is known only once they are compressed; what they hold is
    // known now, and a large amount is said before the first is written.
    const uint32_t frames = decoder.file.reader.header.frames;
    const uint64_t pixels = uint64_t{frames} * decoder.pixels.size() * 3;
    if (pixels >= LARGE_OUTPUT_BYTES) {
      std::printf("writing %u PNG pictures of %dx%d (%s of RGB before compression) into %s\n", frames,
                  decoder.surface.width, decoder.surface.height, byte_size_text(pixels).c_str(), shown_name(options.outdir).c_str());
      std::fflush(stdout);
    }
    return true;
  }
  if (!raw_size_allowed(options, decoder, output.outdir)) return false;
  const std::string path = raw_name(output.outdir);
  if (make_temporary_output(folder.folder, file_name_part(path), output.raw_temp)) {
    output.raw = fdopen(output.raw_temp.fd, "wb");
    if (output.raw != nullptr) output.raw_temp.fd = -1;  // the stream's now
  }
  if (output.raw == nullptr) {
    std::fprintf(stderr, "flictool frames: %s: cannot write: %s\n", shown_name(path).c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Decodes and writes every frame; the exit status.
int write_frames(const FramesOptions& options, FlicDecoder& decoder, Output& output) {
  const uint32_t frames = decoder.file.reader.header.frames;
  for (uint32_t n = 1; n <= frames; ++n) {
    if (decode_next_frame(decoder) < 0) {
      std::fprintf(stderr, "flictool frames: %s: %s (%u frame%s written)\n", shown_name(options.file).c_str(),
                   flic_fault_text(decoder.file.fault).c_str(), n - 1, n - 1 == 1 ? "" : "s");
      return 1;
    }
    if (decoder.missing > 0) {
      std::fprintf(stderr, "flictool frames: %s: frame %u is cut short by the end of the file: %llu byte%s missing, decoded as zeros as the player reads them\n",
                   shown_name(options.file).c_str(), n, static_cast<unsigned long long>(decoder.missing), decoder.missing == 1 ? "" : "s");
    }
    if (output.raw == nullptr) {
      if (!write_png_frame(options, decoder, output)) return 1;
    } else if (!write_raw_frame(output.raw, decoder)) {
      output.write_failed = true;
      std::fprintf(stderr, "flictool frames: %s: cannot write frame %u: %s\n", shown_name(raw_name(output.outdir)).c_str(), n,
                   std::strerror(errno));
      return 1;
    }
  }
  std::printf("%u frame%s of %dx%d written to %s\n", frames, frames == 1 ? "" : "s", decoder.surface.width,
              decoder.surface.height, shown_name(options.outdir).c_str());
  return 0;
}

// Opens the outputs, writes every frame and puts the raw file in place; the exit status.
int write_outputs(const FramesOptions& options, FlicDecoder& decoder, MadeFolder& folder, Output& output) {
  if (!open_output(options, decoder, folder, output)) return 1;
  int status = write_frames(options, decoder, output);
  if (output.raw == nullptr) return status;
  // The frames decoded before a bad one are kept; a failed write keeps nothing.
  const bool closed = std::fclose(output.raw) == 0;
  output.raw = nullptr;
  if (!closed && !output.write_failed) {
    std::fprintf(stderr, "flictool frames: %s: cannot write: %s\n", shown_name(raw_name(output.outdir)).c_str(), std::strerror(errno));
    output.write_failed = true;
    status = 1;
  }
  if (!output.write_failed && !keep_temporary_output(output.raw_temp, file_name_part(raw_name(output.outdir)))) {
    std::fprintf(stderr, "flictool frames: %s: cannot write: %s\n", shown_name(raw_name(output.outdir)).c_str(), std::strerror(errno));
    status = 1;
  }
  return status;
}

int run_frames(const FramesOptions& options) {
  FlicDecoder decoder{};
  if (open_flic_file(decoder.file, options.file) < 0) {
    std::fprintf(stderr, "flictool frames: %s: %s\n", shown_name(options.file).c_str(), flic_fault_text(decoder.file.fault).c_str());
    return 1;
  }
  // Empty frames cost nothing in the file and a whole picture each here, PNG or raw: the work
  // is bounded before the picture is allocated. A size the surface cannot have is the decoder's
  // to refuse.
  const FlicHeader& header = decoder.file.reader.header;
  const InputBudget budget{INT64_MAX, static_cast<int64_t>(options.max_work)};
  const std::string refusal = header.width > 0 && header.height > 0
                                  ? budget_refusal(budget, header.width, header.height, header.frames)
                                  : std::string();
  if (!refusal.empty() || start_flic_decoder(decoder) < 0) {
    std::fprintf(stderr, "flictool frames: %s: %s\n", shown_name(options.file).c_str(),
                 refusal.empty() ? flic_fault_text(decoder.file.fault).c_str() : refusal.c_str());
    close_flic_decoder(decoder);
    return 1;
  }
  int status = 1;
  {
    MadeFolder folder;
    Output output;
    status = write_outputs(options, decoder, folder, output);
    folder.kept = status == 0;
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
