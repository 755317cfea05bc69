// flictool pack --web: the show as a web page with a flic of one's own, from the page that a web
// build made (its image/ folder).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/flictool/command_line.h"
#include "tools/flictool/commands.h"
#include "tools/flictool/output_safety.h"
#include "tools/pack/web_page.h"

namespace {

// The two GLIMMER_ macros are joined to the text around them at compile time, so they must be
// string literals.
const char USAGE[] =
    "usage: flictool pack --web [--force] [--web-build DIR] FLIC -o OUT.html\n"
    "       flictool pack --web [--force] [--web-build DIR] FLIC -o OUTDIR\n"
    "\n"
    "Writes the show as a web page with FLIC as its animation: OUT.html is one\n"
    "self-contained page (open it from disk or put it on any web server); any other\n"
    "OUTDIR becomes a folder with index.html, glimmerhold.js and glimmerhold.wasm.\n"
    "Each file is replaced only once it is complete. An existing OUT.html is replaced only\n"
    "when it is a page this command wrote (its head says so), else only with --force.\n"
    "\n"
    "  -o, --output OUT     the page (or folder) to write; may also be the last operand\n"
    "  --web-build DIR      the web build to take the page from (default: " GLIMMER_WEB_BUILD_DIR ")\n"
    "  -f, --force          replace OUT even when it is not a page this command wrote\n"
    "                       (never FLIC)\n"
    "\n"
    "A web build is made with\n"
    "  emcmake cmake -S " GLIMMER_SOURCE_DIR " -B DIR && cmake --build DIR\n"
    "\n"
    "Exits with 1 when an input is bad, the web build is missing or OUT cannot be written,\n"
    "2 for bad arguments.\n";

// These ids tie the option table to the callback in flictool_pack_web. WEB is accepted there
// without setting anything.
enum PackWebOption { WEB, WEB_BUILD, OUTPUT, FORCE };

// A folder that bears the wanted name does not count, but a link to a regular file does.
bool is_file(const std::string& path) {
  struct stat st = {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ends_with_html(const std::string& path) {
  // The size test keeps size() - 5 from wrapping round for short names. The match is
  // case-sensitive, so "show.html" is a single page while "show.HTML" is taken as a folder.
  return path.size() >= 5 && path.compare(path.size() - 5, 5, ".html") == 0;
}

}  // namespace

// Settles the arguments, then checks the web build, then the output, and writes only when all
// three hold. The two parsing helpers give a negative number to go on; anything else is the exit
// status and is returned at once.
int flictool_pack_web(int argc, char** argv) {
  CommandLine line{"flictool pack", USAGE, {}};
  std::string web_build = GLIMMER_WEB_BUILD_DIR;
  const char* out = nullptr;
  bool force = false;
  const int parsed = parse_command_line(
      line, argc, argv,
      {{"web", 0, nullptr, WEB}, {"web-build", 0, "DIR", WEB_BUILD}, {"output", 'o', "OUT", OUTPUT},
       {"force", 'f', nullptr, FORCE}},
      [&](int id, const char* value) -> const char* {
        if (id == WEB_BUILD) web_build = value;
        if (id == OUTPUT) out = value;
        if (id == FORCE) force = true;
        return nullptr;
      });
  if (parsed >= 0) return parsed;
  // Without -o the last operand is OUT, so "a.flc page.html" needs two operands, while "a.flc -o
  // page.html" needs one.
  const int counted =
      expect_operands(line, out == nullptr ? 2 : 1, {"no FLIC given", "no OUT given (name it with -o OUT.html)"});
  if (counted >= 0) return counted;
  // Must follow the count check, which makes sure that a second operand exists.
  if (out == nullptr) out = line.operands[1];
  const char* flic = line.operands[0];

  const std::string image = web_build + "/image";
  // The page needs all three files, so the first one missing ends the command before the output is
  // looked at.
  for (const char* name : {PAGE_HTML, PAGE_SCRIPT, PAGE_PROGRAM}) {
    if (!is_file(image + "/" + name)) {
      std::fprintf(stderr,
                   "flictool pack: no web build at %s (%s/%s is missing); make one with: "
                   "emcmake cmake -S %s -B %s && cmake --build %s\n",
                   shown_name(web_build).c_str(), shown_name(image).c_str(), name, GLIMMER_SOURCE_DIR,
                   shown_name(web_build).c_str(), shown_name(web_build).c_str());
      return 1;
    }
  }
  // A page is text without a kind of its own: only a page this command wrote (its head carries
  // the mark) is replaced without --force. A folder gets the page's three files and keeps
  // whatever else it holds.
  if (ends_with_html(out)) {
    // A page reads as OTHER, as does any unknown file, so OTHER is listed as the command's own
    // kind only when the mark was found. With the list empty, an existing foreign page is refused
    // unless force is set. The flic goes in as an input, which force does not override.
    const std::vector<FileKind> own = is_packed_page(out) ? std::vector<FileKind>{FileKind::OTHER} : std::vector<FileKind>{};
    if (!output_allowed({"flictool pack", own, "a page flictool pack --web wrote", {flic}, force}, out)) return 1;
  } else {
    const FileKind kind = file_kind(out);
    // Force is not consulted here: a file standing where the folder should go is refused either
    // way.
    if (kind != FileKind::MISSING && kind != FileKind::FOLDER) {
      std::fprintf(stderr, "flictool pack: %s: is %s, not a folder for the page (name OUT.html for one file)\n",
                   shown_name(out).c_str(), file_kind_name(kind));
      return 1;
    }
  }
  PackReport report;
  ResultCode result = write_web_page(image, flic, out, report);
  int status = print_web_page_result("flictool pack", result, report);
  // The success line is printed only for status 0, with the flic's size taken from the report that
  // write_web_page was given.
  if (status == 0) {
    std::printf("%s: the page with %s (%u bytes) as its animation\n", shown_name(out).c_str(), shown_name(flic).c_str(),
                report.flic_bytes);
  }
  return status;
}
