/*
 * Turns a command's argv into handler calls, operands and an exit status, and holds the text
 * helpers that go with that. parse_command_line builds getopt_long's tables from the option list,
 * hands each accepted option to the handler and appends the remaining arguments to line.operands;
 * bad_option words what getopt refused. Status -1 means carry on, while 0 or more means end with
 * it. Usage errors pass through usage_error, which escapes the finished message with shown_name.
 * The limit functions share the LIMITS table and read their numbers through parse_byte_size.
 */
#include "tools/flictool/command_line.h"

#include <getopt.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/encoder/input_budget.h"

#ifndef GLIMMERHOLD_VERSION
#error "GLIMMERHOLD_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

// The text after each default is what the help prints; it is written by hand, so it has to change
// together with the constant beside it. 7680 x 4320 gives the 33177600 of the first row.
const LimitEntry LIMITS[] = {
    {Limit::PIXELS, "max-pixels", "N", DEFAULT_MOST_PIXELS, "33177600, 7680x4320",
     "pixels of one picture, a count or WIDTHxHEIGHT"},
    {Limit::WORK, "max-work", "N", DEFAULT_MOST_WORK, "4G",
     "frames x width x height of all the pictures of one input"},
    {Limit::OUTPUT, "max-output", "SIZE", DEFAULT_MAX_OUTPUT_BYTES, "1G", "bytes written in all"},
};

// Negative, so they stay apart from a command's ids, which must not use -1 or -2:
// parse_command_line acts on these two itself and the handler never sees them.
constexpr int HELP_ID = -1;
constexpr int VERSION_ID = -2;

std::vector<CommandOption> with_common_options(const std::vector<CommandOption>& options) {
  std::vector<CommandOption> all = options;
  // Appended after the command's own options, so those keep their indexes, and find_by_letter
  // would meet a command's own 'h' or 'V' first.
  all.push_back({"help", 'h', nullptr, HELP_ID});
  all.push_back({"version", 'V', nullptr, VERSION_ID});
  return all;
}

// The option as the user typed it, without a value given after '='.
std::string typed_option(const char* argument) {
  const char* equals = std::strchr(argument, '=');
  // Only an argument with a second dash is cut: "--size=3x4" gives "--size", while a one-letter
  // form is kept whole, '=' included.
  return equals != nullptr && argument[1] == '-' ? std::string(argument, static_cast<size_t>(equals - argument))
                                                 : std::string(argument);
}

// The long options that `typed` (--abc) abbreviates, as "--abcd, --abce".
std::string candidates(const std::vector<CommandOption>& options, const std::string& typed) {
  std::string out;
  if (typed.size() < 2) return out;
  const std::string stem = typed.substr(2);
  for (const CommandOption& o : options) {
    // Comparing only the stem's length makes this a prefix test. With encode's options, "--max"
    // yields "--max-pixels, --max-work", in the order of the list.
    if (std::strncmp(o.name, stem.c_str(), stem.size()) != 0) continue;
    if (!out.empty()) out += ", ";
    out += std::string("--") + o.name;
  }
  return out;
}

const CommandOption* find_by_letter(const std::vector<CommandOption>& options, int letter) {
  for (const CommandOption& o : options) {
    if (o.letter != 0 && o.letter == letter) return &o;
  }
  return nullptr;
}

// A letter as the user can read it back: itself when printable, else its byte as \xHH.
std::string letter_text(int code) {
  // The cast brings a negative code back to the byte typed: -61 becomes C3h and is shown as
  // "\xC3".
  const auto byte = static_cast<unsigned char>(code);
  if (byte > ' ' && byte < 0x7F) return std::string(1, static_cast<char>(byte));
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  return escaped;
}

// The one line for an argument getopt_long did not take. `code` is getopt's optopt: the letter
// of a short option, the number of a known long one, 0 for a long one it does not know. glibc
// hands a letter over as a char, so a byte past 7Fh (the first of an 'é') comes as a negative
// number; it is a letter all the same, and `argument` is then not the one it came from.
int bad_option(const CommandLine& line, const std::vector<CommandOption>& options, const char* argument,
               int code, bool missing_value) {
  if (code != 0 && code < 256) {
    const std::string letter = letter_text(code);
    if (missing_value) return usage_error(line, "option -%s needs a value", letter.c_str());
    return usage_error(line, "unknown option '-%s'", letter.c_str());
  }
  if (code >= 256) {
    // Undoes the index + 256 that parse_command_line stores in the table, so `options` must be the
    // same list, in the same order, that the table was built from.
    const char* name = options[static_cast<size_t>(code - 256)].name;
    if (missing_value) return usage_error(line, "option --%s needs a value", name);
    return usage_error(line, "option --%s takes no value", name);
  }
  const std::string typed = typed_option(argument);
  const std::string matches = candidates(options, typed);
  // A comma means at least two names matched, which is what makes an abbreviation ambiguous. With
  // fewer the option is reported as unknown.
  if (matches.find(',') != std::string::npos) {
    return usage_error(line, "option '%s' is ambiguous: %s", typed.c_str(), matches.c_str());
  }
  return usage_error(line, "unknown option '%s'", typed.c_str());
}

}  // namespace

int usage_error(const CommandLine& line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A first pass only measures the message. It uses up the va_list, hence the second va_start
  // before the text is really written.
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string message(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) {
    va_start(args, format);
    // The size + 1 lets vsnprintf put its terminator on the string's own, so the last character is
    // not cut off.
    std::vsnprintf(message.data(), message.size() + 1, format, args);
    va_end(args);
  }
  std::fprintf(stderr, "%s: %s (see '%s --help')\n", line.program, shown_name(message).c_str(), line.program);
  return USAGE_STATUS;
}

void print_version(const char* name) { std::printf("%s %s\n", name, GLIMMERHOLD_VERSION); }

int parse_command_line(CommandLine& line, int argc, char** argv, const std::vector<CommandOption>& given,
                       const OptionHandler& handler) {
  const std::vector<CommandOption> options = with_common_options(given);
  std::vector<option> table;
  std::string letters = ":";  // a missing value comes back as ':', told apart from an unknown option
  for (size_t i = 0; i < options.size(); ++i) {
    const CommandOption& o = options[i];
    // Long options come back as index + 256, above every letter and above getopt's '?' and ':'.
    // Giving each its own value also lets getopt see that two names sharing a prefix are different
    // options.
    table.push_back({o.name, o.value != nullptr ? required_argument : no_argument, nullptr,
                     static_cast<int>(i) + 256});
    if (o.letter != 0) {
      letters += o.letter;
      if (o.value != nullptr) letters += ':';
    }
  }
  table.push_back({nullptr, 0, nullptr, 0});
  opterr = 0;
  optind = 0;  // glibc starts over, whatever an earlier parse left behind
  for (;;) {
    const int got = getopt_long(argc, argv, letters.c_str(), table.data(), nullptr);
    if (got == -1) break;
    if (got == '?' || got == ':') {
      // A long option has moved optind past itself; a letter is named by optopt.
      return bad_option(line, options, argv[optind - 1], optopt, got == ':');
    }
    // The lookup by letter finds an entry because `letters` was built from these same options.
    const CommandOption* o = got >= 256 ? &options[static_cast<size_t>(got - 256)] : find_by_letter(options, got);
    if (o->id == HELP_ID) {
      std::fputs(line.usage, stdout);
      return 0;
    }
    if (o->id == VERSION_ID) {
      print_version("flictool");
      return 0;
    }
    // Options are handled in the order typed, so a bad value before --help ends in the usage
    // error, and a --help before it wins.
    const char* wanted = handler(o->id, o->value != nullptr ? optarg : nullptr);
    if (wanted != nullptr) {
      return usage_error(line, "bad value '%s' for --%s: %s", optarg != nullptr ? optarg : "", o->name, wanted);
    }
  }
  // getopt_long has by now moved the operands behind the options, so they may be mixed on the
  // command line. They keep their order, and the pointers are argv's own.
  for (int i = optind; i < argc; ++i) line.operands.push_back(argv[i]);
  return -1;
}

int expect_operands(const CommandLine& line, size_t wanted, std::initializer_list<const char*> missing) {
  const size_t given = line.operands.size();
  // `missing` needs an entry for each count below `wanted`: with wanted 2 and one operand given,
  // missing[1] is printed.
  if (given < wanted) return usage_error(line, "%s", missing.begin()[given]);
  if (given > wanted) return usage_error(line, "'%s' is one argument too many", line.operands[wanted]);
  return -1;
}

namespace {

// The length of the UTF-8 sequence at `s` (of `left` bytes) when it is one a terminal shows as
// text: well formed, shortest form, no surrogate, no C1 control; 0 otherwise.
size_t text_sequence(const unsigned char* s, size_t left) {
  // The lead byte settles the length and the top bits of the code. E2 82 AC starts with 2, becomes
  // 82h after the second byte and 20ACh after the third. C0h, C1h and F5h upward cannot begin a
  // well-formed sequence and are turned away here.
  const unsigned char c = s[0];
  size_t length = 0;
  uint32_t code = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    code = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    code = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    code = c & 0x07u;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (s[i] & 0x3Fu);
  }
  const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  // Refuses a code spelled with more bytes than it needs, such as E0 80 80, along with surrogates
  // and anything past Unicode's end.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;  // U+0080..U+009F: the C1 controls, CSI among them
  return length;
}

}  // namespace

std::string shown_name(const char* name) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(name);
  const size_t n = std::strlen(name);
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t length = c >= 0x80 ? text_sequence(s + i, n - i) : 0; length > 0) {
      out.append(name + i, length);
      i += length;
    } else {
      // Only one byte is consumed, so the scan picks up again at the next one and text after a
      // broken sequence is still shown. An ESC byte comes out as the four characters \033.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
      ++i;
    }
  }
  return out;
}

std::string shown_name(const std::string& name) { return shown_name(name.c_str()); }

const LimitEntry& limit_entry(Limit limit) {
  for (const LimitEntry& entry : LIMITS) {
    if (entry.limit == limit) return entry;
  }
  // Each value of Limit has a row, so this only gives the function a result on every path.
  return LIMITS[0];
}

std::string limits_help(std::initializer_list<Limit> limits) {
  std::string text = "\nLimits, each raised by its option (K, M, G and T count powers of 1024):\n";
  for (const Limit limit : limits) {
    const LimitEntry& entry = limit_entry(limit);
    const std::string option = std::string("--") + entry.option + " " + entry.value;
    char line[200];
    std::snprintf(line, sizeof line, "  %-18s %s (default %s)\n", option.c_str(), entry.what, entry.shown);
    text += line;
  }
  return text;
}

const char* parse_limit(Limit limit, const char* text, uint64_t& value) {
  if (limit == Limit::OUTPUT) {
    return parse_byte_size(text, value) ? nullptr : "want a number of bytes, with K, M, G or T for powers of 1024, as in 4G";
  }
  const char* wanted = limit == Limit::PIXELS ? "want a number of pixels (K, M, G for powers of 1024) or WIDTHxHEIGHT, as in 8192x8192"
                                              : "want a number of pixels, with K, M, G or T for powers of 1024, as in 8G";
  // Only a pixel limit may be written as two sides; for --max-work an 'x' is left for
  // parse_byte_size to refuse.
  const char* x = limit == Limit::PIXELS ? std::strpbrk(text, "xX") : nullptr;
  uint64_t count = 0;
  if (x != nullptr) {
    // The width is copied out because parse_byte_size insists on reading to the terminator. Each
    // side may carry a suffix: "8Kx8K" is 8192 x 8192 = 67108864.
    const std::string width_text(text, static_cast<size_t>(x - text));
    uint64_t width = 0;
    uint64_t height = 0;
    // Sides of up to 2^31 each, so that their product fits.
    if (!parse_byte_size(width_text.c_str(), width) || !parse_byte_size(x + 1, height) || width > INT32_MAX ||
        height > INT32_MAX) {
      return wanted;
    }
    count = width * height;
  } else if (!parse_byte_size(text, count)) {
    return wanted;
  }
  // Zero is refused for pixels and work, whereas the OUTPUT branch above accepts it.
  if (count < 1) return wanted;
  // parse_byte_size lets exactly 2^63 through, one more than a signed 64-bit budget holds, so it
  // is lowered to INT64_MAX.
  value = count > static_cast<uint64_t>(INT64_MAX) ? static_cast<uint64_t>(INT64_MAX) : count;
  return nullptr;
}

int out_of_memory_error(const char* program) {
  std::fprintf(stderr, "%s: out of memory\n", program);
  return 1;
}

bool parse_byte_size(const char* text, uint64_t& bytes) {
  uint64_t value = 0;
  const char* at = text;
  // A digit must come first, which rules out the signs and leading blanks that strtoull would
  // take.
  if (*at < '0' || *at > '9') return false;
  for (; *at >= '0' && *at <= '9'; ++at) {
    const uint64_t digit = static_cast<uint64_t>(*at - '0');
    // Checked before multiplying: the largest value let through is 922337203685477580, and ten
    // times that plus 9 still fits in 64 bits. The exact bound is applied after the suffix.
    if (value > (UINT64_C(1) << 63) / 10) return false;
    value = value * 10 + digit;
  }
  int shift = 0;
  switch (*at) {
    case '\0': break;
    case 'k': case 'K': shift = 10; break;
    case 'm': case 'M': shift = 20; break;
    case 'g': case 'G': shift = 30; break;
    case 't': case 'T': shift = 40; break;
    default: return false;
  }
  if (*at != '\0') {
    ++at;
    // Takes "4K", "4Ki", "4KB" and "4KiB" alike, all as 4096. A 'B' with no K, M, G or T before it
    // has already been refused by the switch.
    if (*at == 'i') ++at;
    if (*at == 'B') ++at;
    if (*at != '\0') return false;
  }
  // Comparing against the shifted-down bound avoids overflowing first: for T it is 2^23, so
  // "8388608T" is the largest accepted. `bytes` is written only on success.
  if (value > ((UINT64_C(1) << 63) >> shift)) return false;
  bytes = value << shift;
  return true;
}

std::string byte_size_text(uint64_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%u bytes", static_cast<unsigned>(bytes));
    return text;
  }
  const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  while (value >= 1024.0 && unit < 5) {
    value /= 1024.0;
    ++unit;
  }
  // Keeps about three significant digits: 1536 bytes is 1.5 and prints as "1.50 KiB".
  std::snprintf(text, sizeof text, value < 10.0 ? "%.2f %s" : value < 100.0 ? "%.1f %s" : "%.0f %s", value,
                units[unit]);
  return text;
}
