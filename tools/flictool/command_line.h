#pragma once
// The command line of every flictool command, in the getopt_long style: --opt value, --opt=value,
// the one-letter forms, unique abbreviations of the long names, and -- before operands that begin
// with a dash. --help and --version are every command's. A usage error is one line naming the one
// bad argument, and exit status 2.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

constexpr int USAGE_STATUS = 2;

// One option: its long name, its letter (0 for none), the name of its value in messages
// (nullptr for a flag) and the number the handler sees.
struct CommandOption {
  const char* name;
  char letter;
  const char* value;
  int id;
};

struct CommandLine {
  const char* program;  // what messages start with, e.g. "flictool encode"
  const char* usage;    // the --help text
  std::vector<const char*> operands;
};

// Takes an option and its value (nullptr for a flag). Returns nullptr when the value is good,
// otherwise what a good one looks like, for the usage error.
using OptionHandler = std::function<const char*(int id, const char* value)>;

// Reads argv[1..argc-1] (argv[0] is the command's own name). Operands go into line.operands.
// Returns -1 to go on, otherwise the exit status to end with (0 after --help or --version).
int parse_command_line(CommandLine& line, int argc, char** argv, const std::vector<CommandOption>& options,
                       const OptionHandler& handler);

// Prints "PROGRAM: MESSAGE (see 'PROGRAM --help')" and gives USAGE_STATUS. The message quotes what
// the user typed, so it goes out as shown_name shows a name.
int usage_error(const CommandLine& line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// For a command whose last operand may be given by an option instead (-o OUT): `wanted` is how
// many operands it takes as called. Too few is the usage error missing[the count given], the
// message for the first one left out; too many names the first extra one. Returns -1 when the
// count is right, otherwise USAGE_STATUS.
int expect_operands(const CommandLine& line, size_t wanted, std::initializer_list<const char*> missing);

// What a command writes at most unless --max-output allows more: a flic of a few kilobytes can
// ask for terabytes of pictures.
constexpr uint64_t DEFAULT_MAX_OUTPUT_BYTES = uint64_t{1} << 30;
// From this size on a command says how much it is about to write before it writes it.
constexpr uint64_t LARGE_OUTPUT_BYTES = uint64_t{64} << 20;

// A size in bytes as given to --max-output: digits with an optional K, M, G or T (powers of 1024;
// KiB, MB and so on are taken too). False for anything else or more than 2^63.
bool parse_byte_size(const char* text, uint64_t& bytes);
// The size for messages, in the same powers of 1024: "74.1 MiB", "4.00 GiB", "512 bytes".
std::string byte_size_text(uint64_t bytes);

// A name the user gave (a file, a folder, an operand) as a message shows it: bytes a terminal
// would act on (C0 controls, DEL, C1 controls, bytes that are no UTF-8) as octal escapes
// ("\033"); printable ASCII and UTF-8 text as they are. A name with an ESC sequence in it cannot recolour
// or move anything on the terminal that shows the message.
std::string shown_name(const char* name);
std::string shown_name(const std::string& name);

// The limits on what an input may make a command do, each with the option that raises it. A few
// header bytes can ask for a picture of a billion pixels or for hours of decoding, so work is
// bounded by pixels and frames, not by the input's size in bytes.
enum class Limit { PIXELS, WORK, OUTPUT };

struct LimitEntry {
  Limit limit;
  const char* option;     // without the dashes
  const char* value;      // the name of its value in the help
  uint64_t default_value;
  const char* shown;      // the default as the help gives it
  const char* what;       // what it bounds, for the help
};

const LimitEntry& limit_entry(Limit limit);
// The help's paragraph on the given limits: each option, what it bounds and its default.
std::string limits_help(std::initializer_list<Limit> limits);
// A value for the limit's option: a count (or bytes) with K, M, G or T for powers of 1024, for
// --max-pixels also WIDTHxHEIGHT. Returns nullptr when it is good, else what a good one looks like.
const char* parse_limit(Limit limit, const char* text, uint64_t& value);

// Prints "PROGRAM: out of memory", for memory the host refused, and gives 1.
int out_of_memory_error(const char* program);

// "NAME VERSION", the project's version, for --version.
void print_version(const char* name);
