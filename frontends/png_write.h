#pragma once
#include <fcntl.h>  // AT_FDCWD
#include <zlib.h>

#include <cstddef>
#include <cstdint>

// Both writers make a new file NAME in the folder DIR_FD (AT_FDCWD for a path) and write it
// through the descriptor that made it: a file or link already of that name is left alone and
// the write fails (EEXIST).

// Writes an 8-bit RGB picture as PNG; false (the reason in errno, no file left) when it cannot. `fast` trades size for speed (recordings of many frames).
bool write_png_rgb(int dir_fd, const char* name, int width, int height, const uint8_t* rgb, bool fast);

// How a paletted picture is stored. The decoded pixels are the same whatever the choice.
struct PngPacking {
  int level;     // zlib's compression level, 0 to 9
  int strategy;  // zlib's Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE or Z_FIXED
};

// Writes paletted PNGs one after another through one deflate stream and one buffer, so that a
// recording of many stills sets nothing up for each of them. Rows go unfiltered: palette indices
// are labels, not intensities, and a difference filter only scatters them.
struct IndexedPngWriter {
  z_stream stream;
  bool stream_ready;
  uint8_t* compressed;  // the IDAT data of the picture being written
  size_t capacity;
};

// False (errno ENOMEM) when zlib cannot have its memory.
bool open_indexed_png_writer(IndexedPngWriter& writer, const PngPacking& packing);
void close_indexed_png_writer(IndexedPngWriter& writer);
// Writes a picture of palette indices, 8 bits a pixel: `palette` holds 256 colours as 8-bit red,
// green, blue, all of them written, so the file keeps the DAC as it was.
// The pixels' shape goes into pHYs, so that a viewer shows the whole picture at `shown_width` :
// `shown_height` (4:3 on a VGA monitor, whatever the mode's pixel count). False (the reason in
// errno, no file left) when it cannot.
bool write_indexed_png(IndexedPngWriter& writer, int dir_fd, const char* name, int width, int height,
                       const uint8_t* indices, const uint8_t* palette, int shown_width,
                       int shown_height);
