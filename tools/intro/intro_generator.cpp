// intro_generator: renders the built-in intro and writes it as an FLI file, or with --raw as the
// plain frames (each frame 320x200 palette indices and then 768 palette values 0..63).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/intro/intro_palette.h"
#include "tools/intro/scenes.h"
#include "tools/encoder/output_file.h"

namespace {

// FLI speeds count ticks of 1/70 s, and 7 / 70 is 0.1 s.
constexpr uint32_t INTRO_SPEED = 7;  // jiffies: 100 ms a frame

struct GeneratorArgs {
  bool raw = false;
  std::string small_font;
  std::string large_font;
  std::string out;
};

// Succeeds only with both fonts and one output name. A font option without a value matches no
// branch that accepts it and fails, as does a second output name; a repeated font option replaces
// the earlier value.
bool parse_args(int argc, char** argv, GeneratorArgs& a) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--raw") {
      a.raw = true;
    } else if (arg == "--small-font" && i + 1 < argc) {
      a.small_font = argv[++i];
    } else if (arg == "--large-font" && i + 1 < argc) {
      a.large_font = argv[++i];
    } else if (a.out.empty() && arg[0] != '-') {
      a.out = arg;
    } else {
      return false;
    }
  }
  return !a.out.empty() && !a.small_font.empty() && !a.large_font.empty();
}

bool load_font(const std::string& path, uint32_t width, uint32_t height, PsfFont& font) {
  std::string error;
  if (load_psf_font(path.c_str(), &font, &error) < 0) {
    std::fprintf(stderr, "intro_generator: %s: %s (the console fonts come with the Debian package "
                         "console-setup-linux)\n", path.c_str(), error.c_str());
    return false;
  }
  // The layout relies on these sizes: a large font taller than 32 rows, for instance, would run
  // the headline gradient past its 32 palette entries.
  if (font.width != width || font.height != height) {
    std::fprintf(stderr, "intro_generator: %s: a %ux%u font is needed\n", path.c_str(), width, height);
    return false;
  }
  return true;
}

// The scenes share the picture, palette and logo state in `show`, so their order matters. After an
// error they still run, but emit_frame returns at once.
void run_intro(IntroShow& show) {
  run_starfield_scene(show);
  run_logo_scene(show);
  run_plasma_scene(show);
  run_info_scene(show);
  run_fire_scene(show);
  run_finale_scene(show);
}

// The counters are indexed by FLI chunk type, here in the order of the labels: 11, 12, 15, 13.
void print_stats(const std::string& out, const std::vector<uint8_t>& bytes, const FlicEncoderStats& s) {
  std::printf("%s: %zu bytes, %u records (%u empty), largest %u; COLOR_64 %u, DELTA_FLI %u, "
              "BYTE_RUN %u, BLACK %u\n",
              out.c_str(), bytes.size(), s.records, s.empty_records, s.largest_record,
              s.chunks_of_type[11], s.chunks_of_type[12], s.chunks_of_type[15], s.chunks_of_type[13]);
}

// The status is carried from step to step: after the first failure no frame is encoded and
// write_file_replacing is not called.
int write_flic(IntroShow& show, const GeneratorArgs& a) {
  show.status = begin_flic(show.encoder, FlicKind::FLI, INTRO_SPEED, SCREEN_W, SCREEN_H);
  run_intro(show);
  std::vector<uint8_t> bytes;
  if (show.status >= 0) show.status = finish_flic(show.encoder, bytes);
  if (show.status >= 0) show.status = write_file_replacing(a.out, bytes);
  if (show.status < 0) {
    std::fprintf(stderr, "intro_generator: %s: %s\n", a.out.c_str(), status_text(show.status));
    return 1;
  }
  print_stats(a.out, bytes, show.encoder.stats);
  return 0;
}

int write_raw(IntroShow& show, const GeneratorArgs& a) {
  std::string temp = a.out + ".part";
  show.raw = std::fopen(temp.c_str(), "wb");
  if (show.raw == nullptr) {
    std::fprintf(stderr, "intro_generator: cannot write %s\n", temp.c_str());
    return 1;
  }
  run_intro(show);
  // The order of this chain matters. fclose has to run even after an earlier error, and it flushes
  // buffered data, so its result counts too. The rename comes last, so a failed run does not put
  // its partial dump under the final name.
  bool ok = std::fclose(show.raw) == 0 && show.status >= 0 && std::rename(temp.c_str(), a.out.c_str()) == 0;
  if (!ok) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "intro_generator: cannot write %s\n", a.out.c_str());
    return 1;
  }
  std::printf("%s: %d raw frames\n", a.out.c_str(), show.frames);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  GeneratorArgs args;
  if (!parse_args(argc, argv, args)) {
    std::fprintf(stderr, "usage: intro_generator [--raw] --small-font 8x16.psf --large-font 16x32.psf OUT\n");
    return 2;
  }
  IntroShow show;
  if (!load_font(args.small_font, 8, 16, show.fonts.small) ||
      !load_font(args.large_font, 16, 32, show.fonts.large)) {
    return 1;
  }
  // at() and set_colour index these buffers without bounds checks, so both need their full size
  // before a scene draws: 320 * 200 = 64000 pixels and 256 * 3 = 768 components.
  show.frame.width = SCREEN_W;
  show.frame.height = SCREEN_H;
  show.frame.palette.assign(768, 0);
  show.frame.pixels.assign(SCREEN_W * SCREEN_H, 0);
  int status = args.raw ? write_raw(show, args) : write_flic(show, args);
  if (status == 0 && show.frames != INTRO_FRAMES) {
    std::fprintf(stderr, "intro_generator: made %d frames instead of %d\n", show.frames, INTRO_FRAMES);
    return 1;
  }
  return status;
}
