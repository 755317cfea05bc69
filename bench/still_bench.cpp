// The recorder's stills written every way the PNG writer can store them, to choose how the
// recording stores them: zlib's level and strategy.
// The pictures are a recording's own stills, read back into indices and colours:
//   flictool capture /tmp/c --key prompt:space
//   still_bench --stills=/tmp/c/stills
// Each entry writes every picture once per iteration on one thread, into files as the recorder
// does; `bytes/still` is the mean file size.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "bench/bench_argument.h"
#include "frontends/png_write.h"

namespace {

// One decoded still: `indices` holds width x height bytes, one a pixel, rows top to bottom without
// padding, and `palette` holds 256 entries of red, green and blue, 8 bits each as PNG stores them.
struct Picture {
  int width;
  int height;
  std::vector<uint8_t> indices;
  uint8_t palette[768];
};

// A paletted PNG as one byte an index and its colours; false for any other kind.
bool read_picture(const std::string& path, Picture& out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so a
  // damaged file met in any later call also ends in this branch. The struct is destroyed and the
  // file closed here because the jump skips the rest of the function.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_PLTE(png, info, &colours, &count) == 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  // A PNG may carry fewer than 256 colours; the entries it lacks stay black. With 16 colours, the
  // loop fills the first 48 bytes.
  std::memset(out.palette, 0, sizeof out.palette);
  for (int i = 0; i < count; ++i) {
    out.palette[3 * i] = colours[i].red;
    out.palette[3 * i + 1] = colours[i].green;
    out.palette[3 * i + 2] = colours[i].blue;
  }
  // Unpacks indices of 1, 2 or 4 bits to one byte each, without scaling their values. It has to
  // come before png_read_update_info, or a row of 640 pixels at 4 bits would arrive as 320 packed
  // bytes instead of the 640 that `indices` has room for.
  png_set_packing(png);
  png_read_update_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.indices.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) png_read_row(png, &out.indices[size_t(y) * size_t(out.width)], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

// All or nothing: a folder that cannot be opened, one without .png names and one with a single
// unreadable picture each give an empty list, which main takes as failure.
std::vector<Picture> read_stills(const std::string& dir) {
  std::vector<std::string> names;
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr) return {};
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) names.push_back(name);
  }
  closedir(folder);
  // readdir gives names in no fixed order. Sorting is by text, so 10.png comes before 2.png.
  std::sort(names.begin(), names.end());
  std::vector<Picture> pictures(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!read_picture(dir + "/" + names[i], pictures[i])) {
      std::fprintf(stderr, "still_bench: %s/%s: not a paletted PNG\n", dir.c_str(), names[i].c_str());
      return {};
    }
  }
  return pictures;
}

struct Case {
  const char* name;
  PngPacking packing;
};

const Case CASES[] = {
    {"level_0", {0, Z_DEFAULT_STRATEGY}},
    {"level_1", {1, Z_DEFAULT_STRATEGY}},
    {"level_2", {2, Z_DEFAULT_STRATEGY}},
    {"level_3", {3, Z_DEFAULT_STRATEGY}},
    {"level_4", {4, Z_DEFAULT_STRATEGY}},
    {"level_6", {6, Z_DEFAULT_STRATEGY}},
    {"level_9", {9, Z_DEFAULT_STRATEGY}},
    {"level_1_rle", {1, Z_RLE}},
    {"level_1_huffman", {1, Z_HUFFMAN_ONLY}},
    {"level_1_fixed", {1, Z_FIXED}},
};

// The pictures and the folder their files go to, for every entry.
std::vector<Picture> g_pictures;
// Benchmark functions receive only their state, so main fills both globals before it runs the
// entries.
std::string g_out_dir;

// Entry number `state.range(0)` of CASES.
void write_stills(benchmark::State& state) {
  const Case& c = CASES[state.range(0)];
  const std::vector<Picture>& pictures = g_pictures;
  const std::string& out_dir = g_out_dir;
  const PngPacking& packing = c.packing;
  state.SetLabel(c.name);
  IndexedPngWriter png{};
  if (!open_indexed_png_writer(png, packing)) {
    state.SkipWithError("zlib has no memory");
    return;
  }
  double bytes = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    // Starts again for every iteration, so after the loop it holds the size of one pass over the
    // pictures, not the sum of all passes.
    bytes = 0;
    for (size_t i = 0; i < g_pictures.size(); ++i) {
      const Picture& p = pictures[i];
      const std::string path = out_dir + "/" + std::to_string(i) + ".png";
      std::remove(path.c_str());  // the writer makes each file new
      if (!write_indexed_png(png, AT_FDCWD, path.c_str(), p.width, p.height, p.indices.data(), p.palette, 4, 3)) {
        state.SkipWithError("cannot write a still");
        close_indexed_png_writer(png);
        return;
      }
      struct stat info {};
      if (stat(path.c_str(), &info) == 0) bytes += static_cast<double>(info.st_size);
    }
  }
  close_indexed_png_writer(png);
  const double count = static_cast<double>(pictures.size());
  // Pictures written over the whole run, which kIsRate divides by the measured time: 20 pictures
  // in 50 iterations count as 1000 stills.
  state.counters["stills/s"] =
      benchmark::Counter(count * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes/still"] = bytes / count;
  state.counters["MB"] = bytes / 1e6;
}

// The range follows the size of CASES, now 0 to 9, so a new entry there is run without a change
// here.
BENCHMARK(write_stills)
    ->DenseRange(0, static_cast<int>(sizeof CASES / sizeof CASES[0]) - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = take_bench_argument(argc, argv, "--stills=");
  if (dir.empty()) {
    std::fprintf(stderr, "still_bench: give --stills=DIR, the stills folder of a recording\n");
    return 2;
  }
  g_pictures = read_stills(dir);
  if (g_pictures.empty()) {
    std::fprintf(stderr, "still_bench: %s: no paletted PNG stills to write\n", dir.c_str());
    return 1;
  }
  // A writable array, since mkdtemp puts the name it made over the X's.
  char out_dir[] = "/tmp/still_bench_XXXXXX";
  if (mkdtemp(out_dir) == nullptr) {
    std::fprintf(stderr, "still_bench: cannot make a folder in /tmp\n");
    return 1;
  }
  g_out_dir = out_dir;
  benchmark::Initialize(&argc, argv);
  int status = 0;
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    // Sets the status instead of returning, so that the temporary folder is still removed below.
    status = 1;
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  // Rebuilds the names write_stills gave its files; rmdir removes only an empty folder, so they
  // have to go first.
  for (size_t i = 0; i < g_pictures.size(); ++i) std::remove((std::string(out_dir) + "/" + std::to_string(i) + ".png").c_str());
  rmdir(out_dir);
  return status;
}
