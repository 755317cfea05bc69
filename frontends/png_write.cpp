#include "frontends/png_write.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include <fcntl.h>
#include <unistd.h>

#include "frontends/output_folder.h"

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The caller says what went wrong, in its own words: libpng stays quiet.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_png_warning(png_structp, png_const_charp) {}

// A failed write leaves no file behind, and errno as the first failure set it. `level` is zlib's
// (-1 for its default), `filters` libpng's PNG_FILTER_* bits (0 for its choice).
bool write_rgb(int dir_fd, const char* name, int width, int height, const uint8_t* pixels, int level, int filters) {
  FILE* file = create_new_stream_at(dir_fd, name);
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error,
                                                on_png_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    int error = errno;
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    unlinkat(dir_fd, name, 0);
    errno = error;
    return false;
  }
  png_init_io(png, file);
  if (level >= 0) png_set_compression_level(png, level);
  if (filters != 0) png_set_filter(png, 0, filters);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * row_bytes));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) == 0) return true;
  int error = errno;
  unlinkat(dir_fd, name, 0);
  errno = error;
  return false;
}

void put_u32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// One chunk: length, type, data, and the CRC of type and data.
bool put_chunk(FILE* file, const char* type, const uint8_t* data, size_t size) {
  uint8_t head[8];
  put_u32(head, static_cast<uint32_t>(size));
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(type[i]);
  uLong crc = crc32(0, head + 4, 4);
  if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
  uint8_t tail[4];
  put_u32(tail, static_cast<uint32_t>(crc));
  return std::fwrite(head, 1, 8, file) == 8 && (size == 0 || std::fwrite(data, 1, size, file) == size) &&
         std::fwrite(tail, 1, 4, file) == 4;
}

// Room for `size` bytes; false (errno ENOMEM) when the host has none.
bool reserve(uint8_t*& buffer, size_t& capacity, size_t size) {
  if (size <= capacity) return true;
  void* grown = std::realloc(buffer, size);
  if (grown == nullptr) {
    errno = ENOMEM;
    return false;
  }
  buffer = static_cast<uint8_t*>(grown);
  capacity = size;
  return true;
}

// Deflates `size` bytes into the writer's buffer, which grows as the output needs.
bool deflate_bytes(IndexedPngWriter& writer, const uint8_t* data, size_t size, int flush, size_t& used) {
  z_stream& z = writer.stream;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  for (;;) {
    if (used == writer.capacity && !reserve(writer.compressed, writer.capacity, writer.capacity * 2 + 4096)) {
      return false;
    }
    z.next_out = writer.compressed + used;
    z.avail_out = static_cast<uInt>(writer.capacity - used);
    const int result = deflate(&z, flush);
    used = writer.capacity - z.avail_out;
    if (result == Z_STREAM_END) return true;
    if (result != Z_OK && result != Z_BUF_ERROR) {
      errno = EIO;
      return false;
    }
    if (flush == Z_NO_FLUSH && z.avail_in == 0 && z.avail_out > 0) return true;
  }
}

// The image data: each row behind its filter byte (none).
bool deflate_rows(IndexedPngWriter& writer, int width, int height, const uint8_t* indices, size_t& used) {
  const size_t row_bytes = static_cast<size_t>(width);
  static const uint8_t NO_FILTER = 0;
  for (int y = 0; y < height; ++y) {
    if (!deflate_bytes(writer, &NO_FILTER, 1, Z_NO_FLUSH, used)) return false;
    if (!deflate_bytes(writer, indices + static_cast<size_t>(y) * row_bytes, row_bytes, Z_NO_FLUSH, used)) {
      return false;
    }
  }
  return deflate_bytes(writer, nullptr, 0, Z_FINISH, used);
}

}  // namespace

bool write_png_rgb(int dir_fd, const char* name, int width, int height, const uint8_t* rgb, bool fast) {
  return fast ? write_rgb(dir_fd, name, width, height, rgb, 1, PNG_FILTER_SUB)
              : write_rgb(dir_fd, name, width, height, rgb, -1, 0);
}

bool open_indexed_png_writer(IndexedPngWriter& writer, const PngPacking& packing) {
  writer = IndexedPngWriter{};
  if (deflateInit2(&writer.stream, packing.level, Z_DEFLATED, 15, 8, packing.strategy) != Z_OK) {
    errno = ENOMEM;
    return false;
  }
  writer.stream_ready = true;
  return true;
}

void close_indexed_png_writer(IndexedPngWriter& writer) {
  if (writer.stream_ready) deflateEnd(&writer.stream);
  std::free(writer.compressed);
  writer = IndexedPngWriter{};
}

bool write_indexed_png(IndexedPngWriter& writer, int dir_fd, const char* name, int width, int height,
                       const uint8_t* indices, const uint8_t* palette, int shown_width,
                       int shown_height) {
  if (width <= 0 || height <= 0) {
    errno = EINVAL;
    return false;
  }
  // The picture is deflated before the file is made, so a failure here leaves nothing behind.
  size_t used = 0;
  if (deflateReset(&writer.stream) != Z_OK) {
    errno = EIO;
    return false;
  }
  if (!deflate_rows(writer, width, height, indices, used)) return false;

  uint8_t header[13];
  put_u32(header, static_cast<uint32_t>(width));
  put_u32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;  // bits a pixel
  header[9] = 3;  // paletted
  header[10] = header[11] = header[12] = 0;  // deflate, adaptive filtering, no interlace
  // A pixel is as wide as the shown width over the pixel count; pHYs gives pixels per unit, so
  // each axis takes the other's factor. The unit is none: only the ratio counts.
  const long per_x = static_cast<long>(shown_height) * width;
  const long per_y = static_cast<long>(shown_width) * height;
  const long common = std::gcd(per_x, per_y);
  uint8_t shape[9] = {};
  if (common > 0) {
    put_u32(shape, static_cast<uint32_t>(per_x / common));
    put_u32(shape + 4, static_cast<uint32_t>(per_y / common));
  }
  FILE* file = create_new_stream_at(dir_fd, name);
  if (file == nullptr) return false;
  errno = 0;
  bool ok = std::fwrite(PNG_SIGNATURE, 1, sizeof PNG_SIGNATURE, file) == sizeof PNG_SIGNATURE &&
            put_chunk(file, "IHDR", header, sizeof header) &&
            put_chunk(file, "PLTE", palette, 256 * 3) &&
            (common <= 0 || put_chunk(file, "pHYs", shape, sizeof shape)) &&
            put_chunk(file, "IDAT", writer.compressed, used) && put_chunk(file, "IEND", nullptr, 0);
  int error = ok ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) return true;
  unlinkat(dir_fd, name, 0);
  errno = error;
  return false;
}
