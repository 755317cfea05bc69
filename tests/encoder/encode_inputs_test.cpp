// The encoder fed with what users have: true-colour and every other kind of PNG, animated GIFs,
// and videos made by the ffmpeg command. Each flic is decoded back by the strict model player
// and compared with the pictures it was made of, as the mean error of a pixel's components
// (0..255); the bounds below are what was measured here, with some room.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/encoder/model_player.h"
#include "tools/encoder/encode_job.h"
#include "tools/encoder/flic_encoder.h"
#include "tools/encoder/frame_fit.h"
#include "tools/encoder/output_file.h"
#include "tools/encoder/png_picture.h"
#include "tools/encoder/video_frames.h"

namespace {

using Rgb = std::vector<uint8_t>;

std::string temp_path(const std::string& name) {
  return "/tmp/glimmer_inputs_" + std::to_string(::getpid()) + "_" + name;
}

bool have_ffmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// Runs the ffmpeg command with `arguments` (inputs, filters, codec) writing `output`; true when it did.
bool ffmpeg_makes(const std::string& arguments, const std::string& output) {
  return std::system(("ffmpeg -nostdin -loglevel error -y " + arguments + " " + output).c_str()) == 0;
}

// A smooth picture of many colours that moves with `t`: gradients and a soft disc.
Rgb test_picture(int width, int height, int t) {
  Rgb rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = x - (width / 3.0 + t * 2);
      const double dy = y - height / 2.0;
      const double disc = std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy) / (height / 3.0));
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = static_cast<uint8_t>(std::min(255.0, 255.0 * x / width * (1 - disc) + 250 * disc));
      p[1] = static_cast<uint8_t>(255.0 * y / height * (1 - disc) + 200 * disc);
      p[2] = static_cast<uint8_t>(std::min(255, (x + y + t * 3) % 256));
    }
  }
  return rgb;
}

Rgb screen_rgb(const ModelScreen& screen) {
  Rgb rgb(screen.pixels.size() * 3);
  for (size_t i = 0; i < screen.pixels.size(); ++i) {
    for (size_t k = 0; k < 3; ++k) {
      const unsigned v = screen.palette[screen.pixels[i] * 3u + k];
      rgb[i * 3 + k] = static_cast<uint8_t>(v << 2 | v >> 4);
    }
  }
  return rgb;
}

// A picture as the VGA shows it: each component cut to 6 bits and widened back.
Rgb on_vga(Rgb rgb) {
  for (uint8_t& v : rgb) v = static_cast<uint8_t>((v >> 2) << 2 | v >> 6);
  return rgb;
}

double mean_error(const Rgb& a, const Rgb& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
  return sum / static_cast<double>(a.size());
}

int distinct_colours(const ModelScreen& screen) {
  std::set<uint32_t> seen;
  for (uint8_t p : screen.pixels) {
    seen.insert(static_cast<uint32_t>(screen.palette[p * 3u] << 12 | screen.palette[p * 3u + 1] << 6 |
                                      screen.palette[p * 3u + 2]));
  }
  return static_cast<int>(seen.size());
}

void write_png(const std::string& path, int width, int height, int colour_type, int depth, const std::vector<uint8_t>& rows,
               const std::vector<png_color>& palette = {}, const std::vector<png_byte>& alphas = {}) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  png_write_info(png, info);
  const size_t row = rows.size() / static_cast<size_t>(height);
  for (int y = 0; y < height; ++y) png_write_row(png, rows.data() + static_cast<size_t>(y) * row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

struct Encoded {
  ResultCode result = 0;
  EncodeReport report;
  ParsedFlic flic;
  std::vector<ModelScreen> screens;  // one a frame, the ring frame left out
};

Encoded encode(const EncodeSettings& settings) {
  Encoded e;
  std::vector<uint8_t> bytes;
  e.result = encode_inputs(settings, bytes, e.report);
  if (e.result < 0) return e;
  std::string why;
  EXPECT_TRUE(parse_flic(bytes, e.flic, why)) << why;
  EXPECT_TRUE(play_all(bytes, e.screens, why)) << why;
  if (!e.screens.empty()) e.screens.pop_back();
  return e;
}

// --- PNG of every kind ---

struct PngKind {
  const char* name;
  int colour_type;
  int depth;
  std::vector<uint8_t> rows;  // two pixels, one row
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  Rgb expected;  // the two pixels as the encoder must see them, alpha laid over black
};

const PngKind PNG_KINDS[] = {
    {"grey", PNG_COLOR_TYPE_GRAY, 8, {0, 200}, {}, {}, {0, 0, 0, 200, 200, 200}},
    {"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 255, 200, 0}, {}, {}, {200, 200, 200, 0, 0, 0}},
    {"grey_16", PNG_COLOR_TYPE_GRAY, 16, {0xC8, 0x00, 0x40, 0x00}, {}, {}, {200, 200, 200, 64, 64, 64}},
    {"rgb", PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 128, 255}, {}, {}, {255, 0, 0, 0, 128, 255}},
    {"rgba_half", PNG_COLOR_TYPE_RGBA, 8, {200, 100, 40, 128, 255, 255, 255, 255}, {}, {}, {100, 50, 20, 255, 255, 255}},
    {"rgb_16", PNG_COLOR_TYPE_RGB, 16, {0xFF, 0xFF, 0, 0, 0x80, 0x00, 0, 0, 0, 0, 0x40, 0x00}, {}, {}, {255, 0, 128, 0, 0, 64}},
    {"rgba_16", PNG_COLOR_TYPE_RGBA, 16, {0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
     {}, {}, {128, 0, 0, 0, 0, 0}},
    {"paletted_with_alpha", PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {{255, 0, 0}, {0, 0, 252}}, {128}, {128, 0, 0, 0, 0, 252}},
};

class PngOfEveryKind : public ::testing::TestWithParam<PngKind> {};

TEST_P(PngOfEveryKind, ReadsAsRgbOverBlack) {
  const PngKind& k = GetParam();
  const std::string path = temp_path(std::string(k.name) + ".png");
  ASSERT_NO_FATAL_FAILURE(write_png(path, 2, 1, k.colour_type, k.depth, k.rows, k.palette, k.alphas));
  PngPicture picture;
  std::string error;
  ASSERT_EQ(read_png_picture(path, picture, error), 0) << error;
  std::remove(path.c_str());
  const Rgb rgb = picture_rgb(picture);
  ASSERT_EQ(rgb.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    // An indexed picture's palette holds 6 bits a component, given back as v << 2 | v >> 4.
    EXPECT_NEAR(rgb[i], k.expected[i], picture.indexed ? 3 : 1) << "component " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngOfEveryKind, ::testing::ValuesIn(PNG_KINDS),
                         [](const auto& info) { return std::string(info.param.name); });

// --- true-colour pictures, quantised ---

struct QuantiseCase {
  const char* name;
  PaletteMode palette;
  bool dither;
  int colours;
  double bound;  // mean error allowed
};

// The pictures are hard ones: every component runs over its whole range, so they fill the colour
// cube. Measured here, the worst frame: whole 5.9, per-frame 4.5 (a palette fitted to each
// frame), dithered 9.8 (dithering trades the error of a pixel for the average of an area, below),
// 16 colours 17.1.
const QuantiseCase QUANTISE_CASES[] = {
    {"whole_palette", PaletteMode::WHOLE_FLIC, false, 256, 7.0},
    {"per_frame_palette", PaletteMode::PER_FRAME, false, 256, 5.5},
    {"dithered", PaletteMode::WHOLE_FLIC, true, 256, 11.5},
    {"sixteen_colours", PaletteMode::WHOLE_FLIC, false, 16, 19.5},
};

class TrueColourPictures : public ::testing::TestWithParam<QuantiseCase> {};

TEST_P(TrueColourPictures, DecodeCloseToTheSource) {
  const QuantiseCase& c = GetParam();
  EncodeSettings settings;
  std::vector<Rgb> sources;
  for (int t = 0; t < 3; ++t) {
    sources.push_back(test_picture(200, 150, t * 4));
    const std::string path = temp_path(std::string(c.name) + std::to_string(t) + ".png");
    ASSERT_NO_FATAL_FAILURE(write_png(path, 200, 150, PNG_COLOR_TYPE_RGB, 8, sources.back()));
    settings.inputs.push_back(path);
  }
  settings.palette = c.palette;
  settings.dither = c.dither;
  settings.colours = c.colours;
  const Encoded e = encode(settings);
  for (const std::string& path : settings.inputs) std::remove(path.c_str());
  ASSERT_EQ(e.result, 0) << e.report.error;
  EXPECT_EQ(e.flic.width, 200);
  EXPECT_EQ(e.flic.height, 150);
  EXPECT_EQ(e.report.quantised, 3u);
  ASSERT_EQ(e.screens.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const double error = mean_error(screen_rgb(e.screens[i]), sources[i]);
    EXPECT_LT(error, c.bound) << "frame " << i + 1;
    EXPECT_LE(distinct_colours(e.screens[i]), c.colours) << "frame " << i + 1;
    std::printf("%s frame %zu: mean error %.2f\n", c.name, i + 1, error);
  }
  if (c.palette == PaletteMode::WHOLE_FLIC) {
    EXPECT_EQ(e.screens[0].palette, e.screens[2].palette) << "one palette for the whole flic";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TrueColourPictures, ::testing::ValuesIn(QUANTISE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Dithering keeps the average colour of an area, which the nearest colour alone loses: black,
// mid grey and white columns in two colours. The grey between the two is a pattern of them whose
// mean is the grey when dithered, one of the two when not. Measured: 4.4 dithered, 63 plain
// (the two colours libimagequant picks are not black and white).
TEST(TrueColourPictures, DitheringKeepsTheAverageOfAnArea) {
  constexpr int WIDTH = 40, HEIGHT = 32, GREY_FROM = 16, GREY_TO = 24;
  const std::string path = temp_path("grey.png");
  Rgb picture(WIDTH * HEIGHT * 3);
  for (size_t i = 0; i < picture.size(); ++i) {
    const int x = static_cast<int>(i / 3 % WIDTH);
    picture[i] = x < GREY_FROM ? 0 : x < GREY_TO ? 128 : 252;
  }
  ASSERT_NO_FATAL_FAILURE(write_png(path, WIDTH, HEIGHT, PNG_COLOR_TYPE_RGB, 8, picture));
  double grey_error[2] = {};
  for (int dither = 0; dither < 2; ++dither) {
    EncodeSettings settings;
    settings.inputs = {path};
    settings.colours = 2;
    settings.dither = dither == 1;
    const Encoded e = encode(settings);
    ASSERT_EQ(e.result, 0) << e.report.error;
    ASSERT_EQ(e.report.quantised, 1u);
    const Rgb got = screen_rgb(e.screens.at(0));
    double sum = 0;
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = GREY_FROM; x < GREY_TO; ++x) sum += got[(static_cast<size_t>(y) * WIDTH + x) * 3];
    }
    grey_error[dither] = std::abs(sum / (HEIGHT * (GREY_TO - GREY_FROM)) - 128);
  }
  std::remove(path.c_str());
  std::printf("error of the grey's mean: dithered %.2f, plain %.2f\n", grey_error[1], grey_error[0]);
  EXPECT_LT(grey_error[1], 8);
  EXPECT_GT(grey_error[0], 30);
}

TEST(TrueColourPictures, FewColoursAreTakenExactly) {
  const std::string path = temp_path("few.png");
  Rgb rgb;
  for (int i = 0; i < 40; ++i) {
    const uint8_t v = static_cast<uint8_t>((i % 8) * 36);
    rgb.insert(rgb.end(), {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i % 2 * 255)});
  }
  ASSERT_NO_FATAL_FAILURE(write_png(path, 8, 5, PNG_COLOR_TYPE_RGB, 8, rgb));
  EncodeSettings settings;
  settings.inputs = {path};
  const Encoded e = encode(settings);
  std::remove(path.c_str());
  ASSERT_EQ(e.result, 0) << e.report.error;
  EXPECT_EQ(e.report.quantised, 0u);
  const Rgb got = screen_rgb(e.screens.at(0));
  for (size_t i = 0; i < rgb.size(); ++i) EXPECT_EQ(got[i] >> 2, rgb[i] >> 2) << "component " << i;
}

// Pictures that fit (indexed ones, and true-colour ones of at most 256 colours) give the same
// bytes as their frames handed straight to the encoder at the default speed: nothing of the
// quantiser, the fitting or the timing touches them.
struct ExactCase {
  const char* name;
  int colour_type;
  FlicKind kind;
};

const ExactCase EXACT_CASES[] = {
    {"indexed_fli", PNG_COLOR_TYPE_PALETTE, FlicKind::FLI},
    {"indexed_flc", PNG_COLOR_TYPE_PALETTE, FlicKind::FLC},
    {"few_colours_fli", PNG_COLOR_TYPE_RGB, FlicKind::FLI},
};

class PicturesThatFit : public ::testing::TestWithParam<ExactCase> {};

TEST_P(PicturesThatFit, GiveTheBytesOfTheirFramesAsTheyAre) {
  const ExactCase& c = GetParam();
  const int width = 24, height = 10;
  std::vector<png_color> palette;
  for (int i = 0; i < 40; ++i) {
    palette.push_back({static_cast<png_byte>(i * 6), static_cast<png_byte>(255 - i * 6), static_cast<png_byte>(i % 3 * 100)});
  }
  EncodeSettings settings;
  settings.kind = c.kind;
  for (int t = 0; t < 3; ++t) {
    std::vector<uint8_t> rows;
    for (int i = 0; i < width * height; ++i) {
      const int entry = (i + t * 5 + (i / width) * t) % 40;
      if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
        rows.push_back(static_cast<uint8_t>(entry));
      } else {
        rows.insert(rows.end(), {palette[entry].red, palette[entry].green, palette[entry].blue});
      }
    }
    const std::string path = temp_path(std::string(c.name) + std::to_string(t) + ".png");
    ASSERT_NO_FATAL_FAILURE(write_png(path, width, height, c.colour_type, 8, rows,
                                      c.colour_type == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<png_color>{}));
    settings.inputs.push_back(path);
  }
  FlicEncoder encoder;
  ColourAssignment colours;
  ASSERT_EQ(begin_flic(encoder, c.kind, c.kind == FlicKind::FLI ? DEFAULT_FLI_SPEED : DEFAULT_FLC_SPEED, width, height), 0);
  for (const std::string& path : settings.inputs) {
    PngPicture picture;
    FlicFrame frame;
    std::string error;
    ASSERT_EQ(read_png_picture(path, picture, error), 0) << error;
    ASSERT_EQ(picture_to_frame(picture, colours, frame), 0);
    ASSERT_EQ(add_flic_frame(encoder, frame), 0);
  }
  std::vector<uint8_t> before;
  ASSERT_EQ(finish_flic(encoder, before), 0);
  std::vector<uint8_t> bytes;
  EncodeReport report;
  const ResultCode result = encode_inputs(settings, bytes, report);
  for (const std::string& path : settings.inputs) std::remove(path.c_str());
  ASSERT_EQ(result, 0) << report.error;
  EXPECT_EQ(report.quantised, 0u);
  EXPECT_EQ(bytes, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, PicturesThatFit, ::testing::ValuesIn(EXACT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// --- animated GIFs ---

struct GifFrameLayout {
  int left, top, width, height;
  int delay;       // hundredths
  int disposal;
  int transparent; // index, or NO_TRANSPARENT_COLOR
  std::vector<GifColorType> colours;
  std::vector<GifByteType> pixels;
};

void write_gif(const std::string& path, int width, int height, const std::vector<GifFrameLayout>& frames) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  ColorMapObject* screen_map = GifMakeMapObject(2, nullptr);
  ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, screen_map), GIF_OK);
  for (const GifFrameLayout& f : frames) {
    GraphicsControlBlock control{f.disposal, false, f.delay, f.transparent};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(f.colours.size()), f.colours.data());
    ASSERT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, map), GIF_OK);
    for (int y = 0; y < f.height; ++y) {
      std::vector<GifByteType> row(f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
      ASSERT_EQ(EGifPutLine(gif, row.data(), f.width), GIF_OK);
    }
    GifFreeMapObject(map);
  }
  GifFreeMapObject(screen_map);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// The canvas a browser shows after each frame, for the GIF below: 8x4, frame 1 fills it with
// four colours in columns, frame 2 puts a 4x2 patch at (2,1) whose left half is transparent and
// clears it after, frame 3 puts a 2x2 patch at (0,0).
TEST(AnimatedGif, EveryFrameForItsDelayOverWhatWasThere) {
  const GifColorType red{252, 0, 0}, green{0, 252, 0}, blue{0, 0, 252}, white{252, 252, 252}, yellow{252, 252, 0};
  std::vector<GifByteType> columns(32);
  for (int i = 0; i < 32; ++i) columns[static_cast<size_t>(i)] = static_cast<GifByteType>(i % 8 / 2);
  const std::vector<GifFrameLayout> frames = {
      {0, 0, 8, 4, 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {red, green, blue, white}, columns},
      {2, 1, 4, 2, 30, DISPOSE_BACKGROUND, 0, {yellow, yellow}, {0, 0, 1, 1, 0, 0, 1, 1}},
      {0, 0, 2, 2, 20, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, {white, white}, {0, 0, 0, 0}},
  };
  const std::string path = temp_path("anim.gif");
  ASSERT_NO_FATAL_FAILURE(write_gif(path, 8, 4, frames));
  auto canvas = [&](int after) {
    Rgb rgb(8 * 4 * 3);
    const GifColorType cols[4] = {red, green, blue, white};
    for (int i = 0; i < 32; ++i) {
      GifColorType c = cols[i % 8 / 2];
      const int x = i % 8, y = i / 8;
      if (after == 2 && x >= 4 && x < 6 && y >= 1 && y < 3) c = yellow;
      if (after == 3 && x >= 2 && x < 6 && y >= 1 && y < 3) c = GifColorType{0, 0, 0};  // cleared
      if (after == 3 && x < 2 && y < 2) c = white;
      rgb[static_cast<size_t>(i) * 3] = c.Red;
      rgb[static_cast<size_t>(i) * 3 + 1] = c.Green;
      rgb[static_cast<size_t>(i) * 3 + 2] = c.Blue;
    }
    return rgb;
  };
  EncodeSettings settings;
  settings.inputs = {path};
  const Encoded e = encode(settings);
  std::remove(path.c_str());
  ASSERT_EQ(e.result, 0) << e.report.error;
  // The shortest delay, 1/10 s, is the rate: 7 jiffies. Frames held 1, 3 and 2 tenths.
  EXPECT_EQ(e.flic.speed, 7u);
  EXPECT_DOUBLE_EQ(e.report.wanted_rate, 10);
  const int shows[] = {1, 2, 2, 2, 3, 3};
  ASSERT_EQ(e.screens.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(mean_error(screen_rgb(e.screens[i]), on_vga(canvas(shows[i]))), 0.0) << "flic frame " << i + 1;
  }
  EXPECT_EQ(e.report.quantised, 0u);
}

// The ffmpeg command's own GIF writer, with its palette filters: its frames as it wrote them.
TEST(AnimatedGif, FromTheFfmpegCommand) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string gif = temp_path("ffmpeg.gif");
  const std::string raw = temp_path("ffmpeg_gif.raw");
  ASSERT_TRUE(ffmpeg_makes("-t 0.5 -f lavfi -i testsrc2=size=96x64:rate=20 -vf "
                           "\"split[a][b];[a]palettegen[p];[b][p]paletteuse\"", gif));
  ASSERT_TRUE(ffmpeg_makes("-i " + gif + " -f rawvideo -pix_fmt rgb24", raw));
  std::vector<uint8_t> reference;
  ASSERT_TRUE(read_whole_file(raw, reference));
  EncodeSettings settings;
  settings.inputs = {gif};
  const Encoded e = encode(settings);
  std::remove(gif.c_str());
  std::remove(raw.c_str());
  ASSERT_EQ(e.result, 0) << e.report.error;
  EXPECT_EQ(e.flic.width, 96);
  EXPECT_EQ(e.flic.height, 64);
  // 20 fps asks for 3.5 jiffies: 4 (17.5 fps); 10 GIF frames over 0.5 s give 9 flic frames.
  EXPECT_EQ(e.flic.speed, 4u);
  ASSERT_EQ(e.screens.size(), 9u);
  const size_t frame_bytes = 96 * 64 * 3;
  ASSERT_EQ(reference.size(), 10 * frame_bytes);
  for (size_t k = 0; k < e.screens.size(); ++k) {
    const size_t shown = static_cast<size_t>((k + 0.5) * (4.0 / 70) * 20);
    const Rgb want(reference.begin() + static_cast<long>(shown * frame_bytes),
                   reference.begin() + static_cast<long>((shown + 1) * frame_bytes));
    // Measured 1.5: the 6-bit cut of the GIF's 8-bit palette.
    EXPECT_LT(mean_error(screen_rgb(e.screens[k]), want), 2.0) << "flic frame " << k + 1;
  }
}

// --- videos made by the ffmpeg command ---

struct VideoCase {
  const char* name;
  FlicKind kind;
  double fps;            // asked for; 0 for the video's own
  uint32_t speed;        // what the flic must get
  size_t frames;         // of one second of video
  double bound;          // mean error allowed
};

// Measured here, the worst frame: 9.0 for both (H.264 at 4:2:0 and one palette for 30 pictures
// of the colour-cube-filling kind above, together).
const VideoCase VIDEO_CASES[] = {
    {"fli_own_rate", FlicKind::FLI, 0, 2, 35, 10.5},
    {"flc_25_fps", FlicKind::FLC, 25, 40, 25, 10.5},
};

class VideoFromFfmpeg : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoFromFfmpeg, FramesAtTheirTimesCloseToTheSource) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const VideoCase& c = GetParam();
  const int width = 320, height = 200, source_fps = 30;
  std::vector<Rgb> sources;
  Rgb all;
  for (int t = 0; t < source_fps; ++t) {
    sources.push_back(test_picture(width, height, t));
    all.insert(all.end(), sources.back().begin(), sources.back().end());
  }
  const std::string raw = temp_path(std::string(c.name) + ".rgb");
  const std::string video = temp_path(std::string(c.name) + ".mp4");
  ASSERT_EQ(write_file_replacing(raw, all), 0);
  ASSERT_TRUE(ffmpeg_makes("-f rawvideo -pix_fmt rgb24 -s 320x200 -r 30 -i " + raw +
                           " -c:v libx264 -pix_fmt yuv420p -crf 16", video));
  std::remove(raw.c_str());
  EncodeSettings settings;
  settings.inputs = {video};
  settings.kind = c.kind;
  settings.fps = c.fps;
  const Encoded e = encode(settings);
  std::remove(video.c_str());
  ASSERT_EQ(e.result, 0) << e.report.error;
  EXPECT_EQ(e.flic.width, 320);
  EXPECT_EQ(e.flic.height, 200);
  EXPECT_EQ(e.flic.speed, c.speed);
  ASSERT_EQ(e.screens.size(), c.frames);
  const double seconds_a_frame = c.kind == FlicKind::FLI ? c.speed / 70.0 : c.speed / 1000.0;
  double worst = 0;
  for (size_t k = 0; k < e.screens.size(); ++k) {
    const size_t shown = static_cast<size_t>((k + 0.5) * seconds_a_frame * source_fps);
    worst = std::max(worst, mean_error(screen_rgb(e.screens[k]), sources.at(shown)));
  }
  std::printf("%s: worst mean error %.2f\n", c.name, worst);
  EXPECT_LT(worst, c.bound);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoFromFfmpeg, ::testing::ValuesIn(VIDEO_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The MP4 muxer writes a composition offset table (ctts) for H.264 with B-frames; its count,
// raised to 134 million in a table of two entries, made the FFmpeg libraries take a block of
// 1 GB before reading one entry. The reader holds them to 256 MiB a block and says so.
TEST(VideoFromFfmpeg, AHeaderAskingForAGigabyteIsRefused) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string video = temp_path("huge_ctts.mp4");
  ASSERT_TRUE(ffmpeg_makes("-f lavfi -i testsrc=size=32x32:rate=10 -frames:v 6 "
                           "-c:v libx264 -bf 2 -pix_fmt yuv420p", video));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(read_whole_file(video, bytes));
  const uint8_t tag[] = {'c', 't', 't', 's'};
  const auto at = std::search(bytes.begin(), bytes.end(), tag, tag + 4);
  ASSERT_LT(at + 12, bytes.end()) << "the muxer wrote no composition offsets";
  const uint8_t huge[4] = {0x08, 0x00, 0xFA, 0x03};
  std::copy(huge, huge + 4, at + 8);
  ASSERT_EQ(write_file_replacing(video, bytes), 0);

  VideoFrames frames;
  std::string error;
  EXPECT_NE(open_video_frames(frames, video, error), 0);
  EXPECT_NE(error.find("its headers ask for more than 256 MiB"), std::string::npos) << error;
  close_video_frames(frames);
  std::remove(video.c_str());
}

// A flat picture of 8K and more is a few hundred bytes of video; what it would cost to decode and
// convert is not. A video's pictures may have at most 7680x4320 pixels.
TEST(VideoFromFfmpeg, PicturesOfMoreThan8kPixelsAreRefused) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string video = temp_path("past_8k.mp4");
  ASSERT_TRUE(ffmpeg_makes("-f lavfi -i color=c=0x204080:size=8000x4400 "
                           "-frames:v 1 -c:v libx264 -preset ultrafast", video));
  VideoFrames frames;
  std::string error;
  EXPECT_NE(open_video_frames(frames, video, error), 0);
  EXPECT_EQ(error, "a picture of 8000x4400 is 35200000 pixels, more than the 33177600 --max-pixels allows");
  close_video_frames(frames);
  std::remove(video.c_str());
}

// A raw H.264 stream of 275 bytes that the fuzzer made: its first pictures are 16x16, as its
// header says, and a later sequence header makes them 192x230400. Within the 8K limit the
// decoder refuses that picture itself; with a larger limit the reader refuses it at that frame
// rather than turning 44 million pixels into RGB.
TEST(VideoFromFfmpeg, AFrameLargerThanAnyFlicIsRefused) {
  const std::vector<uint8_t> stream = {
    0x56, 0x49, 0x46, 0x32, 0x30, 0x30, 0x00, 0x80, 0x00, 0x00, 0x01, 0x65, 0x88, 0x84, 0x00, 0x21,
    0xFF, 0xD5, 0x08, 0xE9, 0xFE, 0xB3, 0x00, 0x00, 0x01, 0x67, 0x64, 0x00, 0x0A, 0xAC, 0xD9, 0x5E,
    0xC3, 0x84, 0x00, 0x00, 0x03, 0x00, 0xF9, 0xF9, 0xF9, 0xF1, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9,
    0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0x04, 0x20, 0x01, 0x38, 0x80, 0x3C, 0x48, 0x96, 0x58,
    0x00, 0x82, 0x00, 0x00, 0x01, 0x68, 0xEF, 0x82, 0x3C, 0x30, 0x30, 0x00, 0x00, 0x00, 0x01, 0x41,
    0x88, 0x88, 0x40, 0x87, 0xF1, 0x1B, 0xF6, 0x55, 0x0A, 0x3B, 0xEF, 0x6C, 0x20, 0x5B, 0x46, 0x4F,
    0x80, 0x00, 0x00, 0x01, 0x65, 0x88, 0x84, 0x00, 0x21, 0xFF, 0xD5, 0x08, 0xE9, 0xFE, 0xB3, 0x00,
    0x00, 0x01, 0x67, 0x64, 0x00, 0x0A, 0xAC, 0xD9, 0xC3, 0x00, 0x03, 0x84, 0x00, 0x5E, 0x00, 0xF9,
    0xF9, 0xF9, 0xF1, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9, 0xF9,
    0x04, 0x20, 0x01, 0x38, 0x80, 0x3C, 0x48, 0x96, 0x58, 0x00, 0x82, 0x00, 0x00, 0x01, 0x68, 0xEF,
    0x82, 0x3C, 0x30, 0x30, 0x00, 0x00, 0x00, 0x01, 0x41, 0x88, 0x88, 0x40, 0x87, 0xF1, 0x1B, 0xF6,
    0x55, 0x0A, 0x3B, 0xEF, 0x6C, 0x20, 0x5B, 0x46, 0x4F, 0x00, 0x01, 0x68, 0xEF, 0x82, 0x00, 0x00,
    0x01, 0x65, 0x88, 0x84, 0xBF, 0xBB, 0xB1, 0xB7, 0x00, 0x21, 0xFF, 0xD5, 0x08, 0xE9, 0x00, 0x01,
    0x68, 0xEF, 0x82, 0x00, 0x00, 0x01, 0x65, 0x88, 0x84, 0xBF, 0xBB, 0xB1, 0xB7, 0x00, 0x21, 0xFF,
    0xD5, 0x08, 0xE9, 0x01, 0x00, 0x00, 0x03, 0x9C, 0x01, 0x00, 0x00, 0x00, 0x01, 0x41, 0x88, 0x85,
    0x40, 0x87, 0xF1, 0xA2, 0x9C, 0xCF, 0xFF, 0x9B, 0xCF, 0xCF, 0xCE, 0x80, 0x00, 0x00, 0x01, 0x65,
    0x88, 0x84, 0x00, 0x64, 0x63, 0x00, 0x00, 0x01, 0x41, 0x88, 0x88, 0x40, 0x87, 0xF1, 0x1B, 0xF6,
    0x00, 0xFF, 0x00,
  };
  const std::string video = temp_path("frame_taller_than_32767.h264");
  ASSERT_EQ(write_file_replacing(video, stream), 0);
  VideoFrames frames;
  std::string error;
  ASSERT_EQ(open_video_frames(frames, video, error, int64_t{1} << 26), 0) << error;
  PngPicture picture;
  double start = 0;
  int result = 1;
  int pictures = 0;
  while (result == 1 && pictures < 100) {
    result = next_video_frame(frames, picture, start, error);
    if (result == 1) {
      ++pictures;
      EXPECT_LE(picture.height, 32767);
    }
  }
  close_video_frames(frames);
  std::remove(video.c_str());
  EXPECT_EQ(result, -1);
  EXPECT_GE(pictures, 1);
  EXPECT_NE(error.find("is 192x230400, not a size a frame can have"), std::string::npos) << error;
}

// Reads every frame of the video; the last result (0 at the end, -1 on an error) and the count.
int read_all_frames(VideoFrames& frames, int& pictures, std::string& error) {
  PngPicture picture;
  double start = 0;
  int result = 1;
  pictures = 0;
  while ((result = next_video_frame(frames, picture, start, error)) == 1) ++pictures;
  return result;
}

// A stream cut short ends inside a frame the decoder can only conceal: the frames before it are
// given, and then the cut is an error instead of a quiet end. The whole file still reads to its
// end, frame for frame.
struct CutCase {
  const char* name;
  const char* file;
  const char* codec;
};

class VideoCutShort : public ::testing::TestWithParam<CutCase> {};

TEST_P(VideoCutShort, IsAnErrorWhereTheWholeFileIsNot) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const CutCase& c = GetParam();
  const std::string video = temp_path(c.file);
  ASSERT_TRUE(ffmpeg_makes(std::string("-f lavfi -i testsrc=size=320x240:rate=10 -frames:v 10 ") + c.codec, video));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(read_whole_file(video, bytes));
  VideoFrames frames;
  std::string error;
  int pictures = 0;
  ASSERT_EQ(open_video_frames(frames, video, error), 0) << error;
  EXPECT_EQ(read_all_frames(frames, pictures, error), 0) << error;
  EXPECT_EQ(pictures, 10);
  close_video_frames(frames);

  bytes.resize(bytes.size() / 2);
  ASSERT_EQ(write_file_replacing(video, bytes), 0);
  ASSERT_EQ(open_video_frames(frames, video, error), 0) << error;
  EXPECT_EQ(read_all_frames(frames, pictures, error), -1);
  EXPECT_LT(pictures, 10);
  EXPECT_EQ(error, "cut short: the video ends inside frame " + std::to_string(pictures) +
                       ", which could not be decoded whole");
  close_video_frames(frames);
  std::remove(video.c_str());
}

const CutCase CUT_CASES[] = {
    {"h264_in_mpeg_ts", "cut_h264.ts", "-c:v libx264 -pix_fmt yuv420p"},
    {"mpeg2_in_mpeg_ts", "cut_mpeg2.ts", "-c:v mpeg2video"},
    {"mpeg4_in_avi", "cut_mpeg4.avi", "-c:v mpeg4"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VideoCutShort, ::testing::ValuesIn(CUT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames x area bounds a video's work: a container that counts its frames is refused before the
// first is decoded; a stream that does not say is stopped at the frame that passes the budget.
TEST(VideoFromFfmpeg, FramesPastTheWorkBudgetAreRefused) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  constexpr int64_t FRAME = 64 * 48;
  const std::string counted = temp_path("counted.mp4");
  const std::string uncounted = temp_path("uncounted.ts");
  for (const std::string& video : {counted, uncounted}) {
    ASSERT_TRUE(ffmpeg_makes("-f lavfi -i testsrc=size=64x48:rate=10 -frames:v 20 -c:v mpeg2video", video));
  }
  VideoFrames frames;
  std::string error;
  int pictures = 0;
  EXPECT_NE(open_video_frames(frames, counted, error, VIDEO_MOST_PIXELS, 20 * FRAME - 1), 0);
  EXPECT_EQ(error, "20 pictures of 64x48 are 61440 pixels to decode, more than the 61439 --max-work allows");
  close_video_frames(frames);
  ASSERT_EQ(open_video_frames(frames, counted, error, VIDEO_MOST_PIXELS, 20 * FRAME), 0) << error;
  EXPECT_EQ(read_all_frames(frames, pictures, error), 0) << error;
  EXPECT_EQ(pictures, 20);
  close_video_frames(frames);

  ASSERT_EQ(open_video_frames(frames, uncounted, error, VIDEO_MOST_PIXELS, 12 * FRAME), 0) << error;
  EXPECT_EQ(read_all_frames(frames, pictures, error), -1);
  EXPECT_EQ(pictures, 12);
  EXPECT_EQ(error, "frame 13: 13 pictures of 64x48 are 39936 pixels to decode, more than the 36864 --max-work allows");
  close_video_frames(frames);
  for (const std::string& video : {counted, uncounted}) std::remove(video.c_str());
}

// --- fitting to a size ---

struct FitCase {
  const char* name;
  int source_width, source_height, width, height;
  FrameFit fit;
  FitPlacement placement;
};

const FitCase FIT_CASES[] = {
    // 4:3 onto the 320x200 screen, which is seen at 4:3: the whole of it, nothing cut.
    {"four_three_letterbox", 640, 480, 320, 200, FrameFit::LETTERBOX, {0, 0, 640, 480, 0, 0, 320, 200}},
    {"four_three_crop", 640, 480, 320, 200, FrameFit::CROP, {0, 0, 640, 480, 0, 0, 320, 200}},
    // 16:9 onto it: bars above and below (200 x 0.75 rows), or the sides cut.
    {"wide_letterbox", 1920, 1080, 320, 200, FrameFit::LETTERBOX, {0, 0, 1920, 1080, 0, 25, 320, 150}},
    {"wide_crop", 1920, 1080, 320, 200, FrameFit::CROP, {240, 0, 1440, 1080, 0, 0, 320, 200}},
    {"wide_stretch", 1920, 1080, 320, 200, FrameFit::STRETCH, {0, 0, 1920, 1080, 0, 0, 320, 200}},
    // Square pixels anywhere else.
    {"square_letterbox", 100, 50, 64, 64, FrameFit::LETTERBOX, {0, 0, 100, 50, 0, 16, 64, 32}},
    {"square_crop", 100, 50, 64, 64, FrameFit::CROP, {25, 0, 50, 50, 0, 0, 64, 64}},
};

class FitToSize : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToSize, PlacesThePicture) {
  const FitCase& c = GetParam();
  const FitPlacement p = fit_placement(c.source_width, c.source_height, c.width, c.height, c.fit);
  const FitPlacement& w = c.placement;
  EXPECT_EQ(std::vector<int>({p.source_x, p.source_y, p.source_width, p.source_height, p.x, p.y, p.width, p.height}),
            std::vector<int>({w.source_x, w.source_y, w.source_width, w.source_height, w.x, w.y, w.width, w.height}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FitToSize, ::testing::ValuesIn(FIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A wide video letterboxed onto the program's screen: black bars, the picture between them.
TEST(VideoFromFfmpeg, LetterboxedOntoTheProgramsScreen) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string video = temp_path("wide.mp4");
  ASSERT_TRUE(ffmpeg_makes("-t 0.3 -f lavfi -i color=c=0xC08040:size=640x360:rate=10 "
                           "-c:v libx264 -pix_fmt yuv420p", video));
  EncodeSettings settings;
  settings.inputs = {video};
  const Encoded e = encode(settings);
  std::remove(video.c_str());
  ASSERT_EQ(e.result, 0) << e.report.error;
  ASSERT_EQ(e.flic.width, 320);
  ASSERT_EQ(e.flic.height, 200);
  ASSERT_FALSE(e.screens.empty());
  const Rgb got = screen_rgb(e.screens[0]);
  auto at = [&](int x, int y) { return got[(static_cast<size_t>(y) * 320 + x) * 3]; };
  // 16:9 seen at 4:3 takes 150 of the 200 rows: 25 black ones above and below.
  EXPECT_EQ(at(160, 10), 0);
  EXPECT_EQ(at(160, 190), 0);
  EXPECT_NEAR(at(160, 100), 0xC0, 8);
  EXPECT_NEAR(at(5, 30), 0xC0, 8);
}

}  // namespace
