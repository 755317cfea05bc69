// Writes the seed corpora of the tools' fuzz targets, each into its own folder under the one
// given: PNG pictures of every colour type, bit depth and interlacing libpng writes (fuzz_png),
// and program images with flics behind them for the packer (fuzz_pack): a bare blob with one
// marker, ELF64 and ELF32 files whose symbol tables name one of two markers, images with no or
// two unnamed markers, and flics made by the project's encoder, whole, cut short and with a
// wrong size field; the same flics bare and packed behind images for the tools' reader
// (fuzz_flic_reader); GIF animations with every disposal, transparency, local colour maps,
// interlacing and a frame reaching past the screen (fuzz_gif); short videos in the containers
// the recorder's video writer can make (fuzz_video); key options for capture (fuzz_key_option); and
// command lines (fuzz_command_line); what terminals send (fuzz_terminal_input). Exits non-zero
// when a file cannot be written.
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "flic/animation_slot.h"
#include "tools/encoder/byte_order.h"
#include "tools/encoder/flic_encoder.h"
#include "tools/encoder/video_stream.h"
#include "tools/pack/pack_executable.h"
#include "tools/video/video_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool write_file(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---- PNG pictures

struct PngKind {
  const char* name;
  int colour_type;
  int depth;
  int width;
  int height;
  bool interlaced;
  bool transparency;  // a tRNS chunk: alpha per palette entry, or one transparent colour
};

int channels_of(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

// Samples that vary over the picture, each within the bit depth.
Bytes png_rows(const PngKind& k) {
  const int samples = k.width * channels_of(k.colour_type);
  const size_t row_bytes = static_cast<size_t>((samples * k.depth + 7) / 8);
  Bytes rows(row_bytes * static_cast<size_t>(k.height), 0);
  const unsigned top = (1u << k.depth) - 1;
  for (int y = 0; y < k.height; ++y) {
    for (int s = 0; s < samples; ++s) {
      const unsigned v = static_cast<unsigned>(s * 37 + y * 11) % (top + 1);
      uint8_t* row = rows.data() + static_cast<size_t>(y) * row_bytes;
      if (k.depth == 16) {
        row[s * 2] = static_cast<uint8_t>(v >> 8);
        row[s * 2 + 1] = static_cast<uint8_t>(v);
      } else {
        const int bit = s * k.depth;
        row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | v << (8 - k.depth - bit % 8));
      }
    }
  }
  return rows;
}

bool make_png(const PngKind& k, Bytes& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) return false;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append_png_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(k.width), static_cast<png_uint_32>(k.height),
               k.depth, k.colour_type, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  png_byte alphas[256];
  const int entries = 1 << (k.depth < 8 ? k.depth : 8);
  if (k.colour_type == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < entries; ++i) {
      palette[i] = {static_cast<png_byte>(i * 5), static_cast<png_byte>(255 - i),
                    static_cast<png_byte>(i * 3)};
      alphas[i] = static_cast<png_byte>(i * 17);
    }
    png_set_PLTE(png, info, palette, entries);
    if (k.transparency) png_set_tRNS(png, info, alphas, entries > 8 ? 8 : entries, nullptr);
  } else if (k.transparency && channels_of(k.colour_type) % 2 == 1) {
    png_color_16 key = {0, 1, 2, 3, 1};
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  Bytes rows = png_rows(k);
  const size_t row_bytes = rows.size() / static_cast<size_t>(k.height);
  std::vector<png_bytep> pointers(static_cast<size_t>(k.height));
  for (int y = 0; y < k.height; ++y) pointers[static_cast<size_t>(y)] = rows.data() + y * row_bytes;
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool write_png_seeds(const std::string& dir) {
  const PngKind kinds[] = {
      {"palette_1", PNG_COLOR_TYPE_PALETTE, 1, 13, 3, false, false},
      {"palette_2_trns", PNG_COLOR_TYPE_PALETTE, 2, 7, 5, false, true},
      {"palette_4_adam7", PNG_COLOR_TYPE_PALETTE, 4, 9, 9, true, false},
      {"palette_8_trns", PNG_COLOR_TYPE_PALETTE, 8, 16, 16, false, true},
      {"grey_1", PNG_COLOR_TYPE_GRAY, 1, 17, 2, false, false},
      {"grey_2_adam7", PNG_COLOR_TYPE_GRAY, 2, 5, 5, true, false},
      {"grey_4_trns", PNG_COLOR_TYPE_GRAY, 4, 6, 4, false, true},
      {"grey_8", PNG_COLOR_TYPE_GRAY, 8, 1, 1, false, false},
      {"grey_16_adam7", PNG_COLOR_TYPE_GRAY, 16, 8, 3, true, true},
      {"grey_alpha_8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 4, 4, false, false},
      {"grey_alpha_16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 3, 2, true, false},
      {"rgb_8", PNG_COLOR_TYPE_RGB, 8, 10, 6, false, false},
      {"rgb_8_trns_adam7", PNG_COLOR_TYPE_RGB, 8, 11, 7, true, true},
      {"rgb_16", PNG_COLOR_TYPE_RGB, 16, 4, 3, false, false},
      {"rgba_8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 5, 5, false, false},
      {"rgba_16_adam7", PNG_COLOR_TYPE_RGB_ALPHA, 16, 3, 3, true, false},
      // Past 256 colours once cut to 6 bits a component.
      {"rgb_8_many_colours", PNG_COLOR_TYPE_RGB, 8, 40, 20, false, false},
  };
  for (const PngKind& k : kinds) {
    Bytes png;
    if (!make_png(k, png) || !write_file(dir + "/" + k.name + ".png", png)) return false;
  }
  return true;
}

// ---- GIF animations

struct GifFrameKind {
  int left, top, width, height;
  int delay;        // hundredths of a second
  int disposal;     // DISPOSAL_UNSPECIFIED .. DISPOSE_PREVIOUS
  int transparent;  // an index, or NO_TRANSPARENT_COLOR
  int colours;      // of the frame's own colour map, a power of two; 0 for none (the screen's)
  bool interlaced;
};

struct GifKind {
  const char* name;
  int width, height;
  int screen_colours;  // 0: no global colour map
  std::vector<GifFrameKind> frames;
};

int append_gif_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

ColorMapObject* colour_map(int colours, int shift) {
  std::vector<GifColorType> entries(static_cast<size_t>(colours));
  for (int i = 0; i < colours; ++i) {
    entries[static_cast<size_t>(i)] = {static_cast<GifByteType>(i * 40 + shift),
                                       static_cast<GifByteType>(255 - i * 30),
                                       static_cast<GifByteType>(i * 7 + shift)};
  }
  return GifMakeMapObject(colours, entries.data());
}

bool make_gif(const GifKind& k, Bytes& out) {
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append_gif_bytes, &error);
  if (gif == nullptr) return false;
  EGifSetGifVersion(gif, true);
  ColorMapObject* screen = k.screen_colours > 0 ? colour_map(k.screen_colours, 0) : nullptr;
  bool ok = EGifPutScreenDesc(gif, k.width, k.height, 8, 0, screen) == GIF_OK;
  int n = 0;
  for (const GifFrameKind& f : k.frames) {
    GraphicsControlBlock control{f.disposal, false, f.delay, f.transparent};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
    ColorMapObject* map = f.colours > 0 ? colour_map(f.colours, 3 * ++n) : nullptr;
    ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, map) == GIF_OK;
    const int entries = f.colours > 0 ? f.colours : k.screen_colours;
    std::vector<GifByteType> row(static_cast<size_t>(f.width));
    for (int y = 0; y < f.height && ok; ++y) {
      for (int x = 0; x < f.width; ++x) row[static_cast<size_t>(x)] = static_cast<GifByteType>((x + y * 3 + n) % entries);
      ok = EGifPutLine(gif, row.data(), f.width) == GIF_OK;
    }
    if (map != nullptr) GifFreeMapObject(map);
  }
  if (screen != nullptr) GifFreeMapObject(screen);
  return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// A frame without a colour map of its own comes only before the first one with: giflib's writer
// drops (and leaks) the map of the frame before when the next one has none.
bool write_gif_seeds(const std::string& dir) {
  const GifKind kinds[] = {
      {"still", 9, 7, 4, {{0, 0, 9, 7, 0, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, 0, false}}},
      {"three_disposals", 12, 8, 8,
       {{0, 0, 12, 8, 10, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 0, false},
        {2, 1, 5, 4, 5, DISPOSE_BACKGROUND, 1, 4, false},
        {6, 3, 6, 5, 7, DISPOSE_PREVIOUS, 0, 8, true},
        {0, 0, 3, 3, 0, DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, 2, false}}},
      {"local_maps_only", 16, 4, 0,
       {{0, 0, 16, 4, 4, DISPOSE_DO_NOT, 3, 16, true}, {4, 0, 8, 4, 4, DISPOSE_DO_NOT, 0, 8, false}}},
      // More pictures than the target takes: a few small frames on a screen of 6 million pixels.
      {"small_frames_on_a_big_screen", 2048, 3072, 4,
       {{0, 0, 4, 4, 1, DISPOSE_PREVIOUS, NO_TRANSPARENT_COLOR, 0, false},
        {8, 8, 4, 4, 1, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR, 0, false},
        {16, 16, 4, 4, 1, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 0, false},
        {24, 24, 4, 4, 1, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 0, false}}},
      {"frame_off_the_screen", 6, 6, 4,
       {{0, 0, 6, 6, 2, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, 0, false},
        {4, 4, 5, 5, 2, DISPOSE_BACKGROUND, NO_TRANSPARENT_COLOR, 0, false}}},
  };
  for (const GifKind& k : kinds) {
    Bytes gif;
    if (!make_gif(k, gif) || !write_file(dir + "/" + k.name + ".gif", gif)) return false;
  }
  return true;
}

// ---- videos, written by the recorder's video writer

bool read_file(const std::string& path, Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t piece[4096];
  size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, f)) > 0) bytes.insert(bytes.end(), piece, piece + got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// The MP4 with its composition offset table (ctts) claiming 134 million entries in its 40
// bytes: the FFmpeg libraries size the table from the count before reading one entry, a block
// of 1 GB for a 2 KB file unless the reader holds them to less.
bool write_huge_table_seed(const std::string& dir) {
  Bytes mp4;
  if (!read_file(dir + "/three_frames.mp4", mp4)) return false;
  const char tag[] = "ctts";
  const auto at = std::search(mp4.begin(), mp4.end(), tag, tag + 4);
  if (at == mp4.end() || mp4.end() - at < 12) return false;
  const size_t count = static_cast<size_t>(at - mp4.begin()) + 8;  // behind the version and flags
  const uint8_t huge[4] = {0x08, 0x00, 0xFA, 0x03};
  std::copy(huge, huge + 4, mp4.begin() + static_cast<long>(count));
  return write_file(dir + "/ctts_of_134_million_entries.mp4", mp4);
}

// Three 16x16 pictures a tenth of a second apart in each container the writer knows here. MP4,
// Matroska and AVI must be there; the others are taken where this FFmpeg can write them.
bool write_video_seeds(const std::string& dir) {
  struct Container {
    const char* extension;
    bool required;
  };
  const Container containers[] = {{"mp4", true},   {"mkv", true},  {"avi", true},
                                  {"mov", false},  {"webm", false}, {"mpg", false},
                                  {"flv", false},  {"nut", false},  {"ts", false}};
  Bytes rgb(16 * 16 * 3);
  for (const Container& c : containers) {
    VideoWriter writer;
    const std::string path = dir + "/three_frames." + c.extension;
    bool ok = open_video_writer(writer, path, VideoSize{16, 16});
    for (int f = 0; f < 3 && ok; ++f) {
      for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 3 + f * 80);
      ok = write_video_picture(writer, rgb.data(), 16, 16, clocks_from_ms(100 * static_cast<uint64_t>(f)));
    }
    ok = ok && close_video_writer(writer, clocks_from_ms(300)) && keep_video(writer);
    if (!ok) {
      abandon_video_writer(writer);
      if (c.required) return false;
    }
  }
  return write_huge_table_seed(dir);
}

// ---- program images and flics for the packer

Bytes marker_with_slot() {
  const char* marker = animation_offset_marker();
  Bytes slot(marker, marker + ANIMATION_OFFSET_MARKER_BYTES);
  append_u32(slot, 0);
  return slot;
}

Bytes filler(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 13);
  return b;
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

void put_word(Bytes& out, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A little-endian ELF file with a data section holding two copies of the marker, and a symbol
// table naming the second one GLIMMERHOLD_ANIMATION_SLOT: sections null, .data, .symtab, .strtab.
Bytes elf_image(bool wide) {
  const size_t header = wide ? 64 : 52;
  const size_t section_entry = wide ? 64 : 40;
  const size_t symbol_entry = wide ? 24 : 16;
  const uint64_t data_address = 0x401000;

  Bytes data = filler(40, 1);
  append(data, marker_with_slot());
  append(data, filler(24, 2));
  const size_t named_at = data.size();
  append(data, marker_with_slot());
  append(data, filler(8, 3));
  const char strings[] = "\0other\0GLIMMERHOLD_ANIMATION_SLOT";
  const Bytes string_table(strings, strings + sizeof strings);

  const size_t data_offset = header;
  const size_t symbols_offset = data_offset + data.size();
  const size_t strings_offset = symbols_offset + 3 * symbol_entry;
  const size_t sections_offset = strings_offset + string_table.size();
  Bytes elf(sections_offset + 4 * section_entry, 0);
  const char ident[] = {0x7F, 'E', 'L', 'F', static_cast<char>(wide ? 2 : 1), 1, 1};
  std::memcpy(elf.data(), ident, sizeof ident);
  put_word(elf, 16, 2, 2);              // an executable
  put_word(elf, 18, wide ? 62 : 3, 2);  // x86-64 or i386
  put_word(elf, 20, 1, 4);
  put_word(elf, wide ? 40 : 32, sections_offset, wide ? 8 : 4);
  put_word(elf, wide ? 52 : 40, header, 2);
  put_word(elf, wide ? 58 : 46, section_entry, 2);
  put_word(elf, wide ? 60 : 48, 4, 2);
  std::memcpy(elf.data() + data_offset, data.data(), data.size());
  std::memcpy(elf.data() + strings_offset, string_table.data(), string_table.size());

  // Symbols: null, "other" at the first marker (no section), the slot at the second marker.
  const uint64_t values[] = {0, data_address + 40, data_address + named_at};
  const uint32_t names[] = {0, 1, 7};
  const uint16_t homes[] = {0, 0, 1};
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = symbols_offset + i * symbol_entry;
    put_word(elf, at, names[i], 4);
    if (wide) {
      put_word(elf, at + 6, homes[i], 2);
      put_word(elf, at + 8, values[i], 8);
      put_word(elf, at + 16, 28, 8);
    } else {
      put_word(elf, at + 4, values[i], 4);
      put_word(elf, at + 8, 28, 4);
      put_word(elf, at + 14, homes[i], 2);
    }
  }
  struct Section {
    uint32_t type;
    uint64_t address, offset, size;
    uint32_t link;
    uint64_t entry_size;
  };
  const Section sections[] = {
      {0, 0, 0, 0, 0, 0},
      {1, data_address, data_offset, data.size(), 0, 0},
      {2, 0, symbols_offset, 3 * symbol_entry, 3, symbol_entry},
      {3, 0, strings_offset, string_table.size(), 0, 0},
  };
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = sections_offset + i * section_entry;
    const Section& s = sections[i];
    put_word(elf, at + 4, s.type, 4);
    put_word(elf, at + (wide ? 16 : 12), s.address, wide ? 8 : 4);
    put_word(elf, at + (wide ? 24 : 16), s.offset, wide ? 8 : 4);
    put_word(elf, at + (wide ? 32 : 20), s.size, wide ? 8 : 4);
    put_word(elf, at + (wide ? 40 : 24), s.link, 4);
    put_word(elf, at + (wide ? 56 : 36), s.entry_size, wide ? 8 : 4);
  }
  return elf;
}

bool small_flic(FlicKind kind, Bytes& out) {
  std::vector<FlicFrame> frames;
  for (int f = 0; f < 3; ++f) {
    FlicFrame frame{12, 6, Bytes(768), Bytes(72)};
    for (size_t i = 0; i < 768; ++i) frame.palette[i] = static_cast<uint8_t>((i * 5 + f) % 64);
    for (size_t i = 0; i < 72; ++i) frame.pixels[i] = static_cast<uint8_t>(i % 7 == 0 ? f : i / 9);
    frames.push_back(frame);
  }
  return encode_flic(frames, kind, kind == FlicKind::FLI ? 5 : 70, out) >= 0;
}

bool write_pack_seeds(const std::string& dir) {
  Bytes fli;
  Bytes flc;
  if (!small_flic(FlicKind::FLI, fli) || !small_flic(FlicKind::FLC, flc)) return false;
  Bytes wrong_size = flc;
  store_u32(wrong_size.data(), static_cast<uint32_t>(flc.size() + 1000));
  const Bytes cut_short(fli.begin(), fli.end() - 5);

  Bytes blob = filler(100, 9);
  append(blob, marker_with_slot());
  append(blob, filler(60, 4));
  Bytes two_unnamed = blob;
  append(two_unnamed, marker_with_slot());
  const Bytes no_marker = filler(200, 7);

  struct Seed {
    const char* name;
    Bytes image;
    const Bytes& flic;
  };
  const Seed seeds[] = {
      {"blob_fli", blob, fli},
      {"elf64_flc", elf_image(true), flc},
      {"elf32_fli", elf_image(false), fli},
      {"elf64_wrong_size", elf_image(true), wrong_size},
      {"blob_cut_short", blob, cut_short},
      {"two_unnamed_markers", two_unnamed, flc},
      {"no_marker", no_marker, fli},
  };
  for (const Seed& s : seeds) {
    Bytes input;
    append_u16(input, static_cast<uint32_t>(s.image.size()));
    append(input, s.image);
    append(input, s.flic);
    if (!write_file(dir + "/" + s.name, input)) return false;
  }
  return true;
}

// ---- flics for the tools' reader: bare ones, and program images with a flic packed behind them

bool write_reader_seeds(const std::string& dir) {
  Bytes fli;
  Bytes flc;
  if (!small_flic(FlicKind::FLI, fli) || !small_flic(FlicKind::FLC, flc)) return false;
  Bytes blob = filler(100, 9);
  append(blob, marker_with_slot());
  append(blob, filler(60, 4));
  struct Packed {
    const char* name;
    Bytes image;
    const Bytes& flic;
  };
  const Packed packed[] = {
      {"packed_blob_fli", blob, fli},
      {"packed_elf64_flc", elf_image(true), flc},
      {"packed_elf32_fli", elf_image(false), fli},
  };
  for (const Packed& p : packed) {
    Bytes program;
    PackReport report;
    if (pack_bytes(p.image, p.flic, program, report) < 0 || !write_file(dir + "/" + p.name, program)) {
      return false;
    }
  }
  // What both readers must take alike: a body the file cuts short (read with zeros for its
  // missing bytes), and the faults they must name alike: a record without the frame magic, a
  // header cut short, and a size no surface is made for.
  const Bytes cut_in_body(flc.begin(), flc.end() - 5);
  const Bytes cut_in_header(fli.begin(), fli.begin() + 100);
  Bytes bad_magic = flc;
  const uint32_t frame1 = load_u32(flc.data() + 80);
  bad_magic[frame1 + load_u32(flc.data() + frame1) + 4] ^= 0xFF;  // frame 2's
  Bytes too_wide = flc;
  store_u16(too_wide.data() + 8, 32767);
  store_u16(too_wide.data() + 10, 32767);
  return write_file(dir + "/bare.fli", fli) && write_file(dir + "/bare.flc", flc) &&
         write_file(dir + "/cut_in_body.flc", cut_in_body) &&
         write_file(dir + "/cut_in_header.fli", cut_in_header) &&
         write_file(dir + "/bad_frame_magic.flc", bad_magic) && write_file(dir + "/too_wide.flc", too_wide);
}

// ---- capture's key options: the forms its help text gives, and the edges of the time range

// ---- command lines: arguments joined by NUL, in the forms the commands' help texts give

bool write_command_line_seeds(const std::string& dir) {
  const std::vector<std::vector<std::string>> lines = {
      {"-o", "out.flc", "--fps=12.5", "a.png", "b.png"},
      {"--fli", "--force", "--output", "x.fli", "--", "-dash.png"},
      {"-fo", "y.flc", "-r", "30", "--fit", "crop", "in.gif"},
      {"--video-size=1440x1080", "-s", "640x480", "--no-stills", "-k", "prompt:space"},
      {"--frontend", "terminal", "--graphics=sixel", "-g", "kitty", "file"},
      {"--f", "--vid", "2x2", "--fr=plain", "--gr", "blocks", "-"},
      {"--help"},
      {"-V", "ignored"},
      {"--output"},
      {"--force=yes", "--unknown", "-z"},
  };
  int n = 0;
  for (const std::vector<std::string>& line : lines) {
    Bytes bytes;
    for (const std::string& argument : line) {
      if (!bytes.empty()) bytes.push_back(0);
      bytes.insert(bytes.end(), argument.begin(), argument.end());
    }
    if (!write_file(dir + "/line" + std::to_string(n++), bytes)) return false;
  }
  return true;
}

// ---- what terminals send: the answers of a kitty, a sixel and a plain terminal to the start-up
// queries, with keys typed among them, and keys alone (the first byte is where the target cuts)

bool write_terminal_seeds(const std::string& dir) {
  const std::string seeds[] = {
      std::string("\x05") + "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[4;800;1000t\x1b[?62;22c",
      std::string("\x09") + "\x1b[6;18;9t\x1b[?1;0;1024S\x1b[?2;0;1333;1000Sx\x1b[?64;4;22c",
      std::string("\x03") + "a\x1b[?1;2c\x1b[A",
      std::string("\x00") + "\x1b[1;5A\x1b[15~\x1bOP\x1b[3;2~\xc3\xa9\r\x1b",
      std::string("\x07") + "\x1bP1$r0m\x1b\\\x1b[?2026;2$y\x1b[<0;10;5M q",
  };
  int n = 0;
  for (const std::string& seed : seeds) {
    if (!write_file(dir + "/input" + std::to_string(n++), Bytes(seed.begin(), seed.end()))) return false;
  }
  return true;
}

bool write_key_seeds(const std::string& dir) {
  const char* arguments[] = {
      "prompt:space", "1500:esc",  "0:enter",     "2.5:a",        "1e3:F12",
      "prompt:ctrl-break", "100:ctrl-c", "31536000000:x", "614000000:space", "nan:space",
      "inf:q",        "-1:del",    "0x10:tab",    "7:pgdn",       "12:::",
  };
  int n = 0;
  for (const char* argument : arguments) {
    const Bytes bytes(argument, argument + std::strlen(argument));
    if (!write_file(dir + "/key" + std::to_string(n++), bytes)) return false;
  }
  return true;
}

// ---- what the video reader sends back (fuzz_video_stream)

void append(Bytes& out, const void* bytes, size_t size) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), at, at + size);
}

void append_tag(Bytes& out, VideoStreamTag tag) {
  const uint32_t word = tag;
  append(out, &word, sizeof word);
}

// The start and size of a stream of W x H pictures, FRAMES of them (the last one DAMAGED, or
// not), ended as it says.
Bytes video_stream(int32_t w, int32_t h, int frames, bool still, const char* failure, bool damaged = false) {
  Bytes out;
  append(out, VIDEO_STREAM_MAGIC, sizeof VIDEO_STREAM_MAGIC);
  append(out, &VIDEO_STREAM_VERSION, sizeof VIDEO_STREAM_VERSION);
  const VideoStreamInfo info{w, h, 0.04, still ? 1U : 0U, static_cast<uint32_t>(frames)};
  append_tag(out, VIDEO_STREAM_INFO);
  append(out, &info, sizeof info);
  for (int n = 0; n < frames; ++n) {
    const VideoStreamFrame frame{static_cast<uint32_t>(w), static_cast<uint32_t>(h), static_cast<uint32_t>(w) * 3,
                                 damaged && n == frames - 1 ? 1U : 0U, n * 0.04};
    append_tag(out, VIDEO_STREAM_FRAME);
    append(out, &frame, sizeof frame);
    for (int i = 0; i < w * h * 3; ++i) out.push_back(static_cast<uint8_t>(i * 37 + n));
  }
  if (failure == nullptr) {
    append_tag(out, VIDEO_STREAM_END);
  } else {
    const auto length = static_cast<uint32_t>(std::strlen(failure));
    append_tag(out, VIDEO_STREAM_FAIL);
    append(out, &length, sizeof length);
    append(out, failure, length);
  }
  return out;
}

bool write_stream_seeds(const std::string& dir) {
  return write_file(dir + "/three_frames", video_stream(4, 3, 3, false, nullptr)) &&
         write_file(dir + "/still", video_stream(8, 8, 1, true, nullptr)) &&
         write_file(dir + "/failed_on_frame_two", video_stream(2, 2, 1, false, "cannot decode frame 2")) &&
         write_file(dir + "/no_frames", video_stream(16, 9, 0, false, nullptr)) &&
         write_file(dir + "/cut_short", video_stream(4, 3, 2, false, nullptr, true));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  if (!write_png_seeds(root + "/fuzz_png") || !write_pack_seeds(root + "/fuzz_pack") ||
      !write_key_seeds(root + "/fuzz_key_option") || !write_command_line_seeds(root + "/fuzz_command_line") ||
      !write_terminal_seeds(root + "/fuzz_terminal_input") || !write_reader_seeds(root + "/fuzz_flic_reader") ||
      !write_gif_seeds(root + "/fuzz_gif") || !write_video_seeds(root + "/fuzz_video") ||
      !write_stream_seeds(root + "/fuzz_video_stream")) {
    std::fprintf(stderr, "%s: cannot write the seed corpora under %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
