// flictool encode: pictures, GIFs and videos to an FLI or FLC file.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/encoder/encode_job.h"
#include "tools/encoder/output_file.h"
#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/output_safety.h"

namespace {

// parse_encode_options appends the paragraph on the limits, so their defaults are not repeated
// here. The ranges that are quoted, such as 0..65535 and 2..256, repeat checks made in the code
// below and must change with them.
const char USAGE[] =
    "usage: flictool encode [OPTIONS] -o OUT INPUT...\n"
    "       flictool encode [OPTIONS] OUT.fli|OUT.flc INPUT...\n"
    "\n"
    "Encodes the inputs, in the order given, as the frames of one flic. An input is a PNG picture\n"
    "(any kind: grey, RGB, indexed, 16-bit, with alpha, which is laid over black), a GIF (every\n"
    "frame of an animated one, each for its own delay) or a video (MP4/MOV, Matroska/WebM, AVI,\n"
    "MPEG-TS/PS, Ogg, FLV...: every frame, at its own time; a JPEG or other picture is a still),\n"
    "decoded by flictool-video in a sandbox, from the file itself: no URLs, playlists or patterns.\n"
    "A still picture is one frame of the flic. Pictures of another size than the flic's need\n"
    "--size; a video is fitted to 320x200 unless --size says otherwise.\n"
    "\n"
    "  -o, --output OUT    the flic to write; without -o the first name is OUT only when it ends\n"
    "                      in .fli or .flc\n"
    "  --fli               Autodesk FLI, 6-bit palette (the default, or --flc when OUT ends in .flc)\n"
    "  --flc               Autodesk FLC, 8-bit palette\n"
    "  -r, --fps F         frames a second: the nearest speed the flic can have is taken, and what\n"
    "                      it really gets is said (default: a GIF's or a video's own rate)\n"
    "  --speed N           the frame interval itself: jiffies of 1/70 s for FLI (0..65535,\n"
    "                      default 7), milliseconds for FLC (default 100)\n"
    "  -s, --size WxH      the flic's size (default: the first picture's, 320x200 for a video, the\n"
    "                      program's screen)\n"
    "  --fit HOW           how a picture of another size is brought to it: letterbox (the whole\n"
    "                      picture, black bars; the default), crop (filled, the edges cut off) or\n"
    "                      stretch. A 320x200 flic is seen at 4:3, and crop and letterbox keep a\n"
    "                      picture's shape as it will be seen there\n"
    "  -p, --palette WHICH whole (one palette for the whole flic, the default: the deltas stay\n"
    "                      small) or per-frame (a palette for each frame, for scenes whose colours\n"
    "                      change)\n"
    "  --dither            spread the error of each reduced colour over its neighbours: smoother\n"
    "                      gradients, larger deltas\n"
    "  --no-dither         the nearest palette colour for each pixel (the default)\n"
    "  -c, --colors N      use at most N colours (2..256) in a frame that has to be reduced\n"
    "  -f, --force         replace OUT even when it is not a flic (an input never)\n"
    "\n"
    "A frame with no more than 256 colours once each component is cut to 6 bits (or N with\n"
    "--colors) is taken exactly: an indexed PNG keeps its indices and palette, and colours keep\n"
    "their palette entries from one frame to the next. Other frames are reduced with\n"
    "libimagequant to the VGA's 256 colours of 6 bits a component.\n"
    "\n"
    "On a terminal the frames done, the rate and the size so far are shown while it works; at the\n"
    "end one line sums up the flic. OUT is written under a temporary name beside it and renamed\n"
    "only once it is complete. A bad input ends it with one line naming the file and status 1;\n"
    "usage errors exit with 2. A picture of more pixels than --max-pixels (a PNG, a GIF's screen\n"
    "or frame, a video's picture) is refused before it is read, a GIF whose frames make more\n"
    "than --max-work pixels before any is decoded, and a video at the frame that passes it\n"
    "(before the first when its container counts its frames).\n";

constexpr long long MAX_FLI_SPEED = 65535;
// take_option allows this much for either kind, since a later --fli or --flc, or OUT's ending, may
// still decide the kind. The lower FLI bound is applied once all the options are read.
constexpr long long MAX_FLC_SPEED = 0xFFFFFFFFll;
constexpr int MAX_SIDE = 32767;
constexpr double MAX_FPS = 1000;

struct EncodeOptions {
  EncodeSettings settings;
  bool kind_given = false;
  // Points into argv and does two jobs: non-null says that --speed was given, and the text is
  // quoted when the value turns out too large for an FLI.
  const char* speed_text = nullptr;
  const char* out = nullptr;
  bool force = false;
};

bool ends_with(const char* text, const char* tail) {
  size_t a = std::strlen(text);
  size_t b = std::strlen(tail);
  // The length test comes first so that the pointer never lands before the start of a short name.
  // Case is ignored, so "MOVIE.FLC" counts as a .flc name.
  return a >= b && strcasecmp(text + a - b, tail) == 0;
}

bool is_flic_name(const char* name) { return ends_with(name, ".fli") || ends_with(name, ".flc"); }

bool parse_size(const char* text, int& width, int& height) {
  char* end = nullptr;
  const long w = std::strtol(text, &end, 10);
  // The first number has to stop at the 'x'. In "320x200" `end` is left on it and the second
  // number starts one further on; "0x10" is read in base 10 as 0 by 16 and fails the range test.
  if (end == text || (*end != 'x' && *end != 'X')) return false;
  const char* second = end + 1;
  const long h = std::strtol(second, &end, 10);
  // A number too large for long comes back from strtol as LONG_MAX or LONG_MIN, so the range test
  // catches it too. The outputs are written only after both sides have passed.
  if (end == second || *end != '\0' || w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The ids that take_option switches on. They count up from 0 and so never meet the negative ids of
// --help and --version.
enum EncodeOption { OUTPUT, FLI, FLC, SPEED, FPS, SIZE, FIT, PALETTE, DITHER, NO_DITHER, COLORS, FORCE, MAX_PIXELS, MAX_WORK };

// Takes a --max-pixels or --max-work value into the budget.
const char* take_limit(Limit limit, const char* value, int64_t& into) {
  uint64_t taken = 0;
  const char* wanted = parse_limit(limit, value, taken);
  // The cast keeps the value because parse_limit caps it at INT64_MAX. On a refused value the
  // budget stays as it was.
  if (wanted == nullptr) into = static_cast<int64_t>(taken);
  return wanted;
}

// Called once for each option in the order typed, so a repeated option overrides the earlier one:
// "--fli --flc" ends as FLC. For a flag `value` is null, and those cases must not read it. The
// returned text completes the usage error "bad value '...' for --NAME: ".
const char* take_option(EncodeOptions& o, int id, const char* value) {
  EncodeSettings& s = o.settings;
  char* end = nullptr;
  switch (id) {
    case OUTPUT: o.out = value; break;
    case FLI:
    case FLC:
      s.kind = id == FLI ? FlicKind::FLI : FlicKind::FLC;
      o.kind_given = true;
      break;
    case FORCE: o.force = true; break;
    case SPEED:
      s.speed = std::strtoll(value, &end, 10);
      // `end == value` means that no digits were read, and a character left at `end` means
      // trailing text, so both "" and "7ms" are refused.
      if (end == value || *end != '\0' || s.speed < 0 || s.speed > MAX_FLC_SPEED) {
        return "want a whole number of jiffies (FLI) or milliseconds (FLC)";
      }
      o.speed_text = value;
      break;
    case FPS:
      s.fps = std::strtod(value, &end);
      // Written as !(fps > 0) rather than fps <= 0 so that "nan", which strtod accepts, is refused
      // as well; "inf" fails the upper bound.
      if (end == value || *end != '\0' || !(s.fps > 0) || s.fps > MAX_FPS) return "want frames a second, above 0";
      break;
    case SIZE:
      if (!parse_size(value, s.width, s.height)) return "want WIDTHxHEIGHT, each 1..32767, as in 320x200";
      break;
    case FIT:
      if (std::strcmp(value, "crop") == 0) {
        s.fit = FrameFit::CROP;
      } else if (std::strcmp(value, "letterbox") == 0) {
        s.fit = FrameFit::LETTERBOX;
      } else if (std::strcmp(value, "stretch") == 0) {
        s.fit = FrameFit::STRETCH;
      } else {
        return "want crop, letterbox or stretch";
      }
      break;
    case PALETTE:
      if (std::strcmp(value, "whole") == 0) {
        s.palette = PaletteMode::WHOLE_FLIC;
      } else if (std::strcmp(value, "per-frame") == 0) {
        s.palette = PaletteMode::PER_FRAME;
      } else {
        return "want whole or per-frame";
      }
      break;
    case MAX_PIXELS: return take_limit(Limit::PIXELS, value, s.budget.most_pixels);
    case MAX_WORK: return take_limit(Limit::WORK, value, s.budget.most_work);
    case DITHER: s.dither = true; break;
    case NO_DITHER: s.dither = false; break;
    case COLORS: {
      const long n = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || n < 2 || n > 256) return "want 2..256";
      s.colours = static_cast<int>(n);
      break;
    }
  }
  return nullptr;
}

// Returns -1 to go on, otherwise the exit status.
int parse_encode_options(int argc, char** argv, EncodeOptions& o) {
  // line.usage only borrows this string's characters, so the string has to live until the parse
  // and the usage errors below are done.
  const std::string usage = USAGE + limits_help({Limit::PIXELS, Limit::WORK});
  CommandLine line{"flictool encode", usage.c_str(), {}};
  // The names of the two limit options come from limit_entry, the same table the help is made
  // from, so what is accepted and what is documented cannot drift apart.
  const int parsed = parse_command_line(line, argc, argv,
                                        {{"output", 'o', "OUT", OUTPUT},
                                         {"fli", 0, nullptr, FLI},
                                         {"flc", 0, nullptr, FLC},
                                         {"speed", 0, "N", SPEED},
                                         {"fps", 'r', "F", FPS},
                                         {"size", 's', "WxH", SIZE},
                                         {"fit", 0, "HOW", FIT},
                                         {"palette", 'p', "WHICH", PALETTE},
                                         {"dither", 0, nullptr, DITHER},
                                         {"no-dither", 0, nullptr, NO_DITHER},
                                         {"colors", 'c', "N", COLORS},
                                         {"force", 'f', nullptr, FORCE},
                                         {limit_entry(Limit::PIXELS).option, 0, "N", MAX_PIXELS},
                                         {limit_entry(Limit::WORK).option, 0, "N", MAX_WORK}},
                                        [&](int id, const char* value) { return take_option(o, id, value); });
  // 0 after --help or --version ends the command just as a usage error's 2 does; only -1 goes on.
  if (parsed >= 0) return parsed;
  size_t first_input = 0;
  if (o.out == nullptr) {
    // Without -o the first name is the output only where it cannot be a forgotten output name
    // in front of the inputs: `encode 0*.png` must not write over the first picture.
    if (line.operands.empty()) return usage_error(line, "no output given (name it with -o OUT)");
    if (!is_flic_name(line.operands[0])) {
      return usage_error(line, "'%s' is not a .fli or .flc name, so it is not taken as the output (name the output with -o OUT)",
                         line.operands[0]);
    }
    o.out = line.operands[0];
    first_input = 1;
  }
  // For "out.flc a.png b.png" without -o, first_input is 1 and the inputs are a.png and b.png.
  // With -o every operand is an input, even one named like a flic.
  o.settings.inputs.assign(line.operands.begin() + static_cast<long>(first_input), line.operands.end());
  if (o.settings.inputs.empty()) return usage_error(line, "no inputs given");
  // take_option accepts only rates above 0, so a positive fps stands for --fps having been given.
  if (o.speed_text != nullptr && o.settings.fps > 0) return usage_error(line, "--speed and --fps say the same; give one");
  // The ending of OUT counts only when neither --fli nor --flc was given: "--fli -o x.flc" writes
  // an FLI under that name.
  if (!o.kind_given && ends_with(o.out, ".flc")) o.settings.kind = FlicKind::FLC;
  // Has to follow the choice of kind above: a speed of 70000 is good for an FLC and refused for an
  // FLI.
  if (o.settings.kind == FlicKind::FLI && o.settings.speed > MAX_FLI_SPEED) {
    return usage_error(line, "bad value '%s' for --speed: an FLI's speed is 0..65535 jiffies of 1/70 s", o.speed_text);
  }
  return -1;
}

// Progress on a terminal: a line rewritten in place, a few times a second.
struct ProgressLine {
  // Set once a line has been drawn. Until then show_progress skips its time check, and
  // end_progress has nothing to erase.
  bool shown = false;
  bool on_terminal = false;
  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point last;
};

void show_progress(ProgressLine& line, const EncodeProgress& p) {
  // When stderr goes to a file or a pipe, neither progress text nor its control sequences are
  // written there.
  if (!line.on_terminal) return;
  const auto now = std::chrono::steady_clock::now();
  // Redraws at most ten times a second however often the encoder calls. The first call always
  // draws, as `last` holds no time yet.
  if (line.shown && now - line.last < std::chrono::milliseconds(100)) return;
  line.last = now;
  line.shown = true;
  const double seconds = std::chrono::duration<double>(now - line.started).count();
  if (p.palette_pass) {
    // \r goes back to the first column and \033[K clears the rest of the line, so a shorter text
    // leaves nothing of a longer one behind. No newline is written, which keeps the cursor on this
    // line for the next redraw.
    std::fprintf(stderr, "\r\033[Kflictool encode: choosing the palette: %u pictures read", p.pictures);
  } else {
    // MB here is a million bytes, so 2500000 shows as 2.50 MB, not the powers of 1024 that
    // byte_size_text uses. The rate is an average since the start, with 0.0 standing in while no
    // time has passed.
    std::fprintf(stderr, "\r\033[Kflictool encode: %u frames, %.1f frames/s, %.2f MB so far", p.frames,
                 seconds > 0 ? p.frames / seconds : 0.0, p.bytes / 1e6);
  }
}

void end_progress(ProgressLine& line) {
  // Leaves the cursor at the start of an empty line, so it must run before anything else is
  // printed to the terminal.
  if (line.shown) std::fputs("\r\033[K", stderr);
}

std::string rate_text(double fps) {
  char text[32];
  // Four significant digits without trailing zeros: 29.97003 becomes "29.97" and 10.0 becomes
  // "10".
  std::snprintf(text, sizeof text, "%.4g", fps);
  return text;
}

std::string speed_text(FlicKind kind, uint32_t speed) {
  // The same number means different times in the two kinds: 7 jiffies are 7/70 s, a tenth of a
  // second, which an FLC states as 100 ms.
  return "speed " + std::to_string(speed) + (kind == FlicKind::FLI ? " jiffies of 1/70 s" : " ms");
}

// What rate was wanted and what the flic gets, when a rate was asked for or an input has one.
void say_rate(const EncodeOptions& o, const EncodeReport& r) {
  if (r.wanted_rate <= 0) return;
  // "asked" marks a rate that came from --fps; any other rate_from is printed as the thing that
  // runs at that rate. A wanted rate of 30 with a rate of 35 and speed 2 gives "--fps 30: the flic
  // plays at 35 fps (speed 2 jiffies of 1/70 s)".
  const std::string wanted = r.rate_from == "asked" ? "--fps " + rate_text(r.wanted_rate)
                                                    : r.rate_from + " runs at " + rate_text(r.wanted_rate) + " fps";
  // A rate of 0 stands for a flic without pacing; print_summary calls the same case "unpaced".
  const std::string gets = r.rate > 0 ? rate_text(r.rate) + " fps" : "as fast as it can";
  std::fprintf(stderr, "flictool encode: %s: the flic plays at %s (%s)\n", wanted.c_str(), gets.c_str(),
               speed_text(o.settings.kind, r.speed).c_str());
}

void print_summary(const EncodeOptions& o, const EncodeReport& r, size_t bytes) {
  std::string colours;
  if (r.quantised > 0) {
    // Builds, for example, "; 3 of 12 pictures reduced to one palette of 256 colours, dithered".
    // The plural follows the number of pictures, not of reduced ones, and dithering is mentioned
    // only if something was reduced.
    colours = "; " + std::to_string(r.quantised) + " of " + std::to_string(r.pictures) +
              (r.pictures == 1 ? " picture reduced to " : " pictures reduced to ") +
              (o.settings.palette == PaletteMode::WHOLE_FLIC
                   ? "one palette of " + std::to_string(r.palette_colours) + " colours"
                   : "a palette each") +
              (o.settings.dither ? ", dithered" : "");
  }
  // The summary goes to stdout while progress, the rate and errors go to stderr, so it can be
  // captured by itself.
  std::printf("%s: %s, %u frame%s, %dx%d, %s fps (%s), %zu bytes%s\n", shown_name(o.out).c_str(),
              o.settings.kind == FlicKind::FLI ? "FLI" : "FLC", r.frames, r.frames == 1 ? "" : "s", r.width, r.height,
              r.rate > 0 ? rate_text(r.rate).c_str() : "unpaced", speed_text(o.settings.kind, r.speed).c_str(), bytes,
              colours.c_str());
}

}  // namespace

// Runs in a fixed order: options, permission to write OUT, encoding into memory, writing, then the
// report. Each step that fails returns at once, so the later ones can rely on the earlier.
int flictool_encode(int argc, char** argv) {
  EncodeOptions o;
  const int status = parse_encode_options(argc, argv, o);
  if (status >= 0) return status;
  // Asked before any encoding, so that an output which may not be replaced is refused without
  // first spending the time on the inputs.
  if (!output_allowed({"flictool encode", {FileKind::FLIC}, "a flic", o.settings.inputs, o.force}, o.out)) return 1;
  ProgressLine line;
  line.on_terminal = ::isatty(STDERR_FILENO) == 1;
  line.started = std::chrono::steady_clock::now();
  EncodeReport report;
  // The finished flic is collected here and reaches OUT only after encode_inputs has succeeded, so
  // a bad input leaves an existing OUT as it was.
  std::vector<uint8_t> bytes;
  const ResultCode result =
      encode_inputs(o.settings, bytes, report, [&](const EncodeProgress& p) { show_progress(line, p); });
  // Comes before the result is looked at, because the error message below would otherwise be
  // appended to the progress line.
  end_progress(line);
  if (result < 0) {
    // An error tied to no particular input leaves failed_path empty, and the message then names
    // OUT.
    std::fprintf(stderr, "flictool encode: %s: %s\n", shown_name(report.failed_path.empty() ? o.out : report.failed_path).c_str(),
                 report.error.c_str());
    return 1;
  }
  if (write_file_replacing(o.out, bytes) < 0) {
    std::fprintf(stderr, "flictool encode: %s: cannot write: %s\n", shown_name(o.out).c_str(), std::strerror(errno));
    return 1;
  }
  // Both reports wait for the write to succeed, so they describe a flic that is really there.
  say_rate(o, report);
  print_summary(o, report, bytes.size());
  return 0;
}
