// Build step: reads the Debian console fonts and writes the built-in font tables as C++ source.
//   glimmer_font_gen text <font> <out.cpp>
//   glimmer_font_gen banner <face> <fallback> <out.cpp>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/array_source.h"
#include "assets/fonts/font_tables.h"

namespace {

constexpr const char* TOOL = "glimmer_font_gen";

// Returns 2 as the exit code, to tell a wrong command line from the 1 of a failed build.
int usage() {
  std::fprintf(stderr,
               "usage: %s text <font.psf[.gz]> <out.cpp>\n"
               "       %s banner <face.psf[.gz]> <fallback.psf[.gz]> <out.cpp>\n",
               TOOL, TOOL);
  return 2;
}

// Prints its own message on failure, so callers only have to return 1. A missing file gets a
// separate text, since the cure is to install packages; other failures print the loader's reason.
ResultCode load_font(const char* path, PsfFont* font) {
  std::string why;
  const ResultCode loaded = load_psf_font(path, font, &why);
  if (loaded == PSF_FILE_MISSING) {
    std::fprintf(stderr,
                 "%s: error: font file %s not found. It comes with the Debian packages "
                 "console-data and console-setup-linux; run tools/setup.sh to install them.\n",
                 TOOL, path);
  } else if (loaded < 0) {
    std::fprintf(stderr, "%s: error: %s: %s\n", TOOL, path, why.c_str());
  }
  return loaded;
}

// Takes the reason by reference because callers fill it in the same call expression: the build
// runs as the first argument, and the text is read only after that. A copy could be taken before
// the build has written it.
int report_build(ResultCode built, const std::string& why) {
  if (built >= 0) return 0;
  std::fprintf(stderr, "%s: error: %s\n", TOOL, why.c_str());
  return 1;
}

// The table arrives as a bare pointer and its length is assumed, so it must hold FONT_TABLE_BYTES
// bytes.
int write_table(const char* out_path, const char* header, const char* name, const char* from,
                const uint8_t* table) {
  if (write_array_source(out_path, header, name, from, table, FONT_TABLE_BYTES) >= 0) return 0;
  std::fprintf(stderr, "%s: error: cannot write %s\n", TOOL, out_path);
  return 1;
}

int make_text_font(const char* font_path, const char* out_path) {
  PsfFont font{};
  if (load_font(font_path, &font) < 0) return 1;
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  if (report_build(build_text_font(font, table, &why), why) != 0) return 1;
  return write_table(out_path, "assets/text_font.h", "TEXT_FONT_8X16", font_path, table);
}

int make_banner_font(const char* face_path, const char* fallback_path, const char* out_path) {
  PsfFont face{};
  PsfFont fallback{};
  // The fallback is not loaded when the face fails, so only one error is printed.
  if (load_font(face_path, &face) < 0 || load_font(fallback_path, &fallback) < 0) return 1;
  uint8_t table[FONT_TABLE_BYTES];
  std::string why;
  if (report_build(build_banner_font(face, fallback, table, &why), why) != 0) return 1;
  const std::string from = std::string(face_path) + " and " + fallback_path;
  return write_table(out_path, "assets/banner_font.h", "BANNER_FONT", from.c_str(), table);
}

}  // namespace

int main(int argc, char** argv) {
  // The count includes the program name: text mode has two paths after the mode word, banner mode
  // three. Anything else gets the usage text.
  if (argc == 4 && std::strcmp(argv[1], "text") == 0) return make_text_font(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "banner") == 0) {
    return make_banner_font(argv[2], argv[3], argv[4]);
  }
  return usage();
}
