// flictool pack: put a flic behind the program image.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/output_safety.h"
#include "tools/pack/pack_executable.h"
#include "tools/pack/pack_report.h"

namespace {

const char USAGE[] =
    "usage: flictool pack [--force] IMAGE FLIC -o OUT\n"
    "       flictool pack [--force] IMAGE FLIC OUT\n"
    "       flictool pack --web FLIC -o OUT.html   the show as a web page: see --web --help\n"
    "\n"
    "Writes OUT: the program IMAGE with FLIC appended, and the image's length patched\n"
    "into its animation-offset slot (found by its marker, which must occur once).\n"
    "IMAGE may be a program with a flic behind it already (the installed glimmerhold, an\n"
    "intro packed before): FLIC takes the place of that flic.\n"
    "A wrong size field in the flic's header is corrected in the copy, with a note.\n"
    "OUT gets IMAGE's permissions and is replaced only once it is complete.\n"
    "\n"
    "  -o, --output OUT  the program to write\n"
    "  -f, --force       replace OUT even when it is not a program (never IMAGE or FLIC)\n"
    "\n"
    "Exits with 1 when an input is bad or OUT cannot be written, 2 for bad arguments.\n";

enum PackOption { OUTPUT, FORCE };

}  // namespace

int flictool_pack(int argc, char** argv) {
  // The web form takes other options and operands, so it is picked out before the parser below,
  // which has no --web in its table, sees the arguments. The scan ends at "--", so a --web behind
  // that stays an operand. argv is handed on whole, with --web still in it.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--web") == 0) return flictool_pack_web(argc, argv);
  }
  CommandLine line{"flictool pack", USAGE, {}};
  const char* out = nullptr;
  bool force = false;
  // A null from the callback means it has no complaint about the value. A result of 0 or more is
  // the exit status to return at once; a negative one means go on.
  const int parsed = parse_command_line(line, argc, argv, {{"output", 'o', "OUT", OUTPUT}, {"force", 'f', nullptr, FORCE}},
                                        [&](int id, const char* value) -> const char* {
                                          if (id == OUTPUT) out = value;
                                          if (id == FORCE) force = true;
                                          return nullptr;
                                        });
  if (parsed >= 0) return parsed;
  // With -o the operands are IMAGE and FLIC; without it a third is needed, which becomes OUT. So
  // "pack a b c" and "pack a b -o c" name the same three paths.
  const int counted = expect_operands(line, out == nullptr ? 3 : 2,
                                      {"no IMAGE given", "no FLIC given", "no OUT given (name it with -o OUT)"});
  if (counted >= 0) return counted;
  if (out == nullptr) out = line.operands[2];
  const char* image = line.operands[0];
  const char* flic = line.operands[1];
  // Both inputs are in the rule, so an OUT that names either of them, even through a link, is
  // refused before pack_executable runs. The reason has been printed by then, which leaves only
  // the status to return.
  if (!output_allowed({"flictool pack", {FileKind::PROGRAM}, "a program", {image, flic}, force}, out)) return 1;
  PackReport report;
  ResultCode result = pack_executable(image, flic, out, &report);
  return print_pack_result("flictool pack", out, result, report, true);
}
