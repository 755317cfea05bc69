// Any bytes as the arguments of a flictool command: split at each NUL, as a shell hands them
// over, and read by the command-line parser every command uses, with a table of the shapes the
// commands have (long names sharing their first letters, letters, flags and options taking a
// value). The values go to the parsers of the strings that come from outside: capture's
// --video-size, the front-end and terminal graphics names of the environment. What the parser
// gives must come from the arguments: each value part of one of them, each option one the table
// has with a value exactly when it takes one, operands in their order, and a status of going on,
// done (after --help or --version) or a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frontend_choice.h"
#include "frontends/terminal_pixels.h"
#include "tools/flictool/command_line.h"
#include "tools/video/video_writer.h"

namespace {

constexpr size_t ARGUMENTS_MAX = 24;

enum Id { OUTPUT, FLI, FLC, FORCE, FPS, FIT, VIDEO_SIZE, FRONTEND, GRAPHICS, NO_STILLS, KEY };

const std::vector<CommandOption> OPTIONS = {
    {"output", 'o', "OUT", OUTPUT},       {"fli", 0, nullptr, FLI},
    {"flc", 0, nullptr, FLC},             {"force", 'f', nullptr, FORCE},
    {"fps", 'r', "F", FPS},               {"fit", 0, "HOW", FIT},
    {"video-size", 's', "WxH", VIDEO_SIZE}, {"frontend", 0, "KIND", FRONTEND},
    {"graphics", 'g', "KIND", GRAPHICS},  {"no-stills", 'n', nullptr, NO_STILLS},
    {"key", 'k', "WHEN:KEY", KEY},
};

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_command_line: %s\n", what);
  std::abort();
}

// The number a decimal field of sscanf's %d stands for, without its wrapping: leading white
// space, a sign, the digits; far too large is LLONG_MAX's worth.
long long decimal_at(const char*& text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  long long value = 0;
  while (*text >= '0' && *text <= '9') {
    if (value < 1'000'000'000'000LL) value = value * 10 + (*text - '0');
    ++text;
  }
  return negative ? -value : value;
}

// An accepted size must be the one its text says.
void check_video_size(const char* text) {
  VideoSize size{-1, -1};
  if (!parse_video_size(text, size)) return;
  if (size.width < 2 || size.height < 2 || size.width % 2 != 0 || size.height % 2 != 0) {
    fail("a video size accepted that no video can have");
  }
  const char* at = text;
  const long long width = decimal_at(at);
  if (*at == 'x') ++at;
  const long long height = decimal_at(at);
  if (width != size.width || height != size.height) fail("a video size read as another");
}

struct Parse {
  std::vector<std::string> copies;  // the arguments as given, before the parser reorders argv
  std::vector<char*> argv;
  std::vector<const char*> strings;  // each argument's own string, whatever its place in argv
};

bool inside_an_argument(const Parse& p, const char* value) {
  for (const char* s : p.strings) {
    if (value >= s && value <= s + std::strlen(s)) return true;
  }
  return false;
}

const CommandOption* option_of(int id) {
  for (const CommandOption& o : OPTIONS) {
    if (o.id == id) return &o;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Parse p;
  p.copies.emplace_back("flictool fuzz");
  size_t at = 0;
  while (at < size && p.copies.size() < ARGUMENTS_MAX) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(data + at, 0, size - at));
    const size_t length = end == nullptr ? size - at : static_cast<size_t>(end - (data + at));
    p.copies.emplace_back(reinterpret_cast<const char*>(data + at), length);
    at += length + 1;
  }
  std::vector<std::vector<char>> buffers;
  for (const std::string& c : p.copies) buffers.emplace_back(c.c_str(), c.c_str() + c.size() + 1);
  for (std::vector<char>& b : buffers) {
    p.argv.push_back(b.data());
    p.strings.push_back(b.data());
  }
  p.argv.push_back(nullptr);
  const int argc = static_cast<int>(p.argv.size() - 1);

  CommandLine line{"flictool fuzz", "usage: flictool fuzz [OPTION...] [FILE...]\n", {}};
  const int status = parse_command_line(line, argc, p.argv.data(), OPTIONS, [&](int id, const char* value) -> const char* {
    const CommandOption* o = option_of(id);
    if (o == nullptr) fail("an option the table does not have");
    if ((o->value != nullptr) != (value != nullptr)) fail("a value for a flag, or none for an option taking one");
    if (value != nullptr && !inside_an_argument(p, value)) fail("a value that is no part of the arguments");
    switch (id) {
      case VIDEO_SIZE: {
        check_video_size(value);
        VideoSize size{};
        return parse_video_size(value, size) ? nullptr : "want an even WxH";
      }
      case FRONTEND: {
        FrontendKind kind{};
        const bool known = parse_frontend_kind(value, &kind);
        if (known && std::strcmp(value, "window") != 0 && std::strcmp(value, "terminal") != 0 &&
            std::strcmp(value, "plain") != 0) {
          fail("a front-end name accepted that is none");
        }
        return known ? nullptr : "want window, terminal or plain";
      }
      case GRAPHICS: {
        TerminalGraphics graphics{};
        const bool known = parse_terminal_graphics(value, &graphics);
        if (known && std::strcmp(value, "sixel") != 0 && std::strcmp(value, "kitty") != 0 &&
            std::strcmp(value, "blocks") != 0) {
          fail("a graphics name accepted that is none");
        }
        return known ? nullptr : "want sixel, kitty or blocks";
      }
      default: return nullptr;
    }
  });
  if (status != -1 && status != 0 && status != USAGE_STATUS) fail("a status that is none of the three");
  if (status != -1 && !line.operands.empty()) fail("operands given back after the parse ended");

  // The operands are whole arguments, each given once, in the order they were given, and none
  // looks like an option unless it came after "--" (or is "-" alone, standard input's name).
  bool seen_end_of_options = false;
  for (size_t i = 1; i < p.copies.size(); ++i) seen_end_of_options |= p.copies[i] == "--";
  size_t next = 1;
  for (const char* operand : line.operands) {
    size_t found = next;
    while (found < p.strings.size() && p.strings[found] != operand) ++found;
    if (found == p.strings.size()) fail("an operand that is not one of the arguments, or out of order");
    if (p.copies[found] != operand) fail("an operand changed by the parse");
    if (operand[0] == '-' && operand[1] != '\0' && !seen_end_of_options) fail("an option taken as an operand");
    next = found + 1;
  }
  return 0;
}
