#include "tools/encoder/png_picture.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "tools/encoder/flic_layout.h"
#include "tools/encoder/output_file.h"

namespace {

constexpr int MAX_SIDE = 32767;
// Deflate's best case: a 258-byte match in two bits, 1032 bytes of image data for each byte of
// the file. A header that promises more than that of the whole file is refused before its
// picture is allocated.
constexpr uint64_t MOST_BYTES_PER_FILE_BYTE = 1032;
// The most an ancillary chunk may take once inflated; nothing the encoder reads is that large.
constexpr png_alloc_size_t CHUNK_MOST_BYTES = png_alloc_size_t{8} << 20;

// Everything libpng's error path may jump over is plain data, so no destructor is skipped.
struct PngSession {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[200] = {};
  char warning[96] = {};  // the first warning, which may say why an error follows
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int color_type = 0;
  png_size_t row_bytes = 0;
  uint64_t stored_bytes = 0;  // the pixels as the file holds them, compressed, before any transform
};

// An error after a warning names both: libpng gives the reason for a refused header (a side past
// the user limits) as a warning, then fails with "Invalid IHDR data".
void on_png_error(png_structp png, png_const_charp text) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  if (session->warning[0] != '\0') {
    std::snprintf(session->message, sizeof session->message, "%s (%s)", text, session->warning);
  } else {
    std::snprintf(session->message, sizeof session->message, "%s", text);
  }
  png_longjmp(png, 1);
}

void on_png_warning(png_structp png, png_const_charp text) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  if (session->warning[0] == '\0') std::snprintf(session->warning, sizeof session->warning, "%s", text);
}

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
  auto* s = static_cast<PngSession*>(png_get_io_ptr(png));
  if (count > s->size - s->at) png_error(png, "cut short by the end of the file");
  std::memcpy(out, s->data + s->at, count);
  s->at += count;
}

// The pixels as the file holds them, compressed, before any transform.
uint64_t stored_bytes(png_uint_32 width, png_uint_32 height, int depth, int channels) {
  const uint64_t bits_per_row = uint64_t{width} * static_cast<unsigned>(channels) * static_cast<unsigned>(depth);
  return (bits_per_row + 7) / 8 * height;
}

bool read_header(PngSession& s) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_read_fn(s.png, &s, read_bytes);
  png_read_info(s.png, s.info);
  int depth = 0;
  png_get_IHDR(s.png, s.info, &s.width, &s.height, &depth, &s.color_type, nullptr, nullptr,
               nullptr);
  s.stored_bytes = stored_bytes(s.width, s.height, depth, png_get_channels(s.png, s.info));
  return true;
}

// The transforms that bring every kind to 8-bit indices or RGBA, and the row size they give.
// Here libpng allocates its row buffers, so the picture's size has been checked before.
bool start_transforms(PngSession& s) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_scale_16(s.png);
  png_set_packing(s.png);
  if (s.color_type != PNG_COLOR_TYPE_PALETTE) {
    // Every other kind arrives as RGBA: grey widened, a transparent colour key made an alpha
    // channel, and opaque pictures given an opaque one, so one loop flattens them all.
    png_set_expand_gray_1_2_4_to_8(s.png);
    png_set_tRNS_to_alpha(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  s.row_bytes = png_get_rowbytes(s.png, s.info);
  return true;
}

// A pixel over black: each component weighed by its alpha.
uint8_t over_black(uint8_t component, uint8_t alpha) {
  return static_cast<uint8_t>((component * alpha + 127) / 255);
}

void flatten_rgba(const std::vector<uint8_t>& rgba, std::vector<uint8_t>& rgb) {
  const size_t pixels = rgba.size() / 4;
  rgb.resize(pixels * 3);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t alpha = rgba[i * 4 + 3];
    for (size_t k = 0; k < 3; ++k) rgb[i * 3 + k] = over_black(rgba[i * 4 + k], alpha);
  }
}

bool read_rows(PngSession& s, png_bytep* rows) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_read_image(s.png, rows);
  png_read_end(s.png, nullptr);
  return true;
}

bool read_palette(PngSession& s, std::vector<uint8_t>& palette) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_colorp entries = nullptr;
  int count = 0;
  palette.assign(PALETTE_BYTES, 0);
  if (png_get_PLTE(s.png, s.info, &entries, &count) == 0) return true;
  png_bytep alphas = nullptr;
  int alpha_count = 0;
  png_get_tRNS(s.png, s.info, &alphas, &alpha_count, nullptr);
  for (int i = 0; i < count && i < PALETTE_ENTRIES; ++i) {
    // A see-through entry shows what it covers: black.
    const uint8_t alpha = i < alpha_count ? alphas[i] : 0xFF;
    palette[static_cast<size_t>(i) * 3] = over_black(entries[i].red, alpha) >> 2;
    palette[static_cast<size_t>(i) * 3 + 1] = over_black(entries[i].green, alpha) >> 2;
    palette[static_cast<size_t>(i) * 3 + 2] = over_black(entries[i].blue, alpha) >> 2;
  }
  return true;
}

void end_session(PngSession& s) {
  if (s.png != nullptr) png_destroy_read_struct(&s.png, &s.info, nullptr);
}

ResultCode fail(PngSession& s, std::string& error, const std::string& reason, ResultCode code) {
  error = reason;
  end_session(s);
  return code;
}

bool open_session(PngSession& s, const uint8_t* data, size_t size, std::string& error) {
  s.data = data;
  s.size = size;
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  s.at = 8;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, on_png_error, on_png_warning);
  if (s.png != nullptr) s.info = png_create_info_struct(s.png);
  if (s.info == nullptr) {
    error = "out of memory";
    return false;
  }
  png_set_sig_bytes(s.png, 8);
  // libpng refuses larger sides itself, and ancillary chunks (text, ICC profiles) past a few MB.
  png_set_user_limits(s.png, MAX_SIDE, MAX_SIDE);
  png_set_chunk_malloc_max(s.png, CHUNK_MOST_BYTES);
  return true;
}

}  // namespace

ResultCode read_png_picture(const std::string& path, PngPicture& picture, std::string& error,
                            const InputBudget& budget) {
  picture = PngPicture{};
  // Only a regular file: a FIFO would block the open, a folder reads as nothing.
  struct stat about {};
  if (::stat(path.c_str(), &about) == 0 && !S_ISREG(about.st_mode)) {
    error = std::string("cannot open: ") + (S_ISDIR(about.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    return PNG_UNREADABLE;
  }
  std::vector<uint8_t> bytes;
  if (!read_whole_file(path, bytes)) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return PNG_UNREADABLE;
  }
  return read_png_memory(bytes.data(), bytes.size(), picture, error, budget);
}

ResultCode read_png_memory(const uint8_t* data, size_t size, PngPicture& picture, std::string& error,
                           const InputBudget& budget) {
  picture = PngPicture{};
  PngSession s;
  if (!open_session(s, data, size, error)) return fail(s, error, error, PNG_UNREADABLE);
  if (!read_header(s)) return fail(s, error, s.message, PNG_UNREADABLE);
  if (s.width > MAX_SIDE || s.height > MAX_SIDE) {
    return fail(s, error, "picture larger than 32767 pixels a side", PNG_TOO_LARGE);
  }
  if (s.stored_bytes > size * MOST_BYTES_PER_FILE_BYTE) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "a %ux%u picture cannot be held in a file of %llu bytes",
                  unsigned{s.width}, unsigned{s.height}, static_cast<unsigned long long>(size));
    return fail(s, error, reason, PNG_UNREADABLE);
  }
  // Pixels, not stored bytes: a 1-bit picture holds 8 pixels a byte, and each becomes 4 bytes of
  // RGBA and 3 of RGB here.
  const std::string refusal = budget_refusal(budget, s.width, s.height, 1);
  if (!refusal.empty()) return fail(s, error, refusal, PNG_TOO_LARGE);
  if (!start_transforms(s)) return fail(s, error, s.message, PNG_UNREADABLE);
  picture.width = static_cast<int>(s.width);
  picture.height = static_cast<int>(s.height);
  picture.indexed = s.color_type == PNG_COLOR_TYPE_PALETTE;
  std::vector<uint8_t> rgba;
  std::vector<uint8_t>& target = picture.indexed ? picture.indices : rgba;
  target.assign(s.row_bytes * s.height, 0);
  std::vector<png_bytep> rows(s.height);
  for (png_uint_32 y = 0; y < s.height; ++y) rows[y] = target.data() + y * s.row_bytes;
  if (!read_rows(s, rows.data())) return fail(s, error, s.message, PNG_UNREADABLE);
  if (picture.indexed && !read_palette(s, picture.palette)) {
    return fail(s, error, s.message, PNG_UNREADABLE);
  }
  if (!picture.indexed) flatten_rgba(rgba, picture.rgb);
  end_session(s);
  return RESULT_SUCCESS;
}
