#include "tools/encoder/png_picture.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "tools/encoder/flic_layout.h"

namespace {

constexpr int MAX_SIDE = 32767;
// Deflate's best case: a 258-byte match in two bits, 1032 bytes of image data for each byte of
// the file. A header that promises more than that of the whole file is refused before its
// picture is allocated.
constexpr uint64_t MOST_BYTES_PER_FILE_BYTE = 1032;

// Everything libpng's error path may jump over is plain data, so no destructor is skipped.
struct PngSession {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[200] = {};
  uint64_t file_bytes = 0;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int color_type = 0;
  uint64_t stored_bytes = 0;  // the pixels as the file holds them, compressed, before any transform
  png_size_t row_bytes = 0;
};

void on_png_error(png_structp png, png_const_charp text) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  std::snprintf(session->message, sizeof session->message, "%s", text);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

bool read_header(PngSession& s) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_init_io(s.png, s.file);
  png_read_info(s.png, s.info);
  int depth = 0;
  png_get_IHDR(s.png, s.info, &s.width, &s.height, &depth, &s.color_type, nullptr, nullptr,
               nullptr);
  const uint64_t bits_per_row = uint64_t{s.width} * png_get_channels(s.png, s.info) * static_cast<unsigned>(depth);
  s.stored_bytes = (bits_per_row + 7) / 8 * s.height;
  png_set_strip_16(s.png);
  png_set_packing(s.png);
  if (s.color_type != PNG_COLOR_TYPE_PALETTE) {
    png_set_strip_alpha(s.png);
    png_set_expand_gray_1_2_4_to_8(s.png);
    png_set_gray_to_rgb(s.png);
  }
  png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  s.row_bytes = png_get_rowbytes(s.png, s.info);
  return true;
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
  for (int i = 0; i < count && i < PALETTE_ENTRIES; ++i) {
    palette[static_cast<size_t>(i) * 3] = entries[i].red >> 2;
    palette[static_cast<size_t>(i) * 3 + 1] = entries[i].green >> 2;
    palette[static_cast<size_t>(i) * 3 + 2] = entries[i].blue >> 2;
  }
  return true;
}

void end_session(PngSession& s) {
  if (s.png != nullptr) png_destroy_read_struct(&s.png, &s.info, nullptr);
  if (s.file != nullptr) std::fclose(s.file);
}

ResultCode fail(PngSession& s, std::string& error, const std::string& reason, ResultCode code) {
  error = reason;
  end_session(s);
  return code;
}

bool open_session(PngSession& s, const std::string& path, std::string& error) {
  // Only a regular file: a FIFO would block the open, a folder reads as nothing.
  struct stat about {};
  if (::stat(path.c_str(), &about) == 0 && !S_ISREG(about.st_mode)) {
    error = std::string("cannot open: ") + (S_ISDIR(about.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    return false;
  }
  s.file = std::fopen(path.c_str(), "rb");
  if (s.file == nullptr) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  if (::fstat(fileno(s.file), &about) != 0 || !S_ISREG(about.st_mode)) {
    error = "cannot open: not a regular file";
    return false;
  }
  s.file_bytes = static_cast<uint64_t>(about.st_size);
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, 8, s.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, on_png_error, on_png_warning);
  if (s.png != nullptr) s.info = png_create_info_struct(s.png);
  if (s.info == nullptr) {
    error = "out of memory";
    return false;
  }
  png_set_sig_bytes(s.png, 8);
  return true;
}

}  // namespace

ResultCode read_png_picture(const std::string& path, PngPicture& picture, std::string& error) {
  picture = PngPicture{};
  PngSession s;
  if (!open_session(s, path, error)) return fail(s, error, error, PNG_UNREADABLE);
  if (!read_header(s)) return fail(s, error, s.message, PNG_UNREADABLE);
  if (s.width > MAX_SIDE || s.height > MAX_SIDE) {
    return fail(s, error, "picture larger than 32767 pixels a side", PNG_TOO_LARGE);
  }
  if (s.stored_bytes > s.file_bytes * MOST_BYTES_PER_FILE_BYTE) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "a %ux%u picture cannot be held in a file of %llu bytes",
                  unsigned{s.width}, unsigned{s.height}, static_cast<unsigned long long>(s.file_bytes));
    return fail(s, error, reason, PNG_UNREADABLE);
  }
  picture.width = static_cast<int>(s.width);
  picture.height = static_cast<int>(s.height);
  picture.indexed = s.color_type == PNG_COLOR_TYPE_PALETTE;
  std::vector<uint8_t>& target = picture.indexed ? picture.indices : picture.rgb;
  target.assign(s.row_bytes * s.height, 0);
  std::vector<png_bytep> rows(s.height);
  for (png_uint_32 y = 0; y < s.height; ++y) rows[y] = target.data() + y * s.row_bytes;
  if (!read_rows(s, rows.data())) return fail(s, error, s.message, PNG_UNREADABLE);
  if (picture.indexed && !read_palette(s, picture.palette)) {
    return fail(s, error, s.message, PNG_UNREADABLE);
  }
  end_session(s);
  return ENCODE_OK;
}
