// Writes the inputs that the flictool error tests hand to each command: a good flic and PNG
// frames to start from, and the broken ones made from them.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontends/png_write.h"
#include "tests/support/grey_png.h"
#include "tools/encoder/flic_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool write_bytes(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

bool read_bytes(const std::string& path, Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return true;
}

uint32_t u32_at(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

Bytes first(const Bytes& bytes, size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(count));
}

// An RGB picture whose colours stay apart after the cut to 6 bits: `colours` of them in turn.
bool write_picture(const std::string& path, int width, int height, int colours) {
  Bytes rgb;
  for (int i = 0; i < width * height; ++i) {
    const int c = i % colours;
    rgb.push_back(static_cast<uint8_t>((c & 63) << 2));
    rgb.push_back(static_cast<uint8_t>(((c >> 6) & 63) << 2));
    rgb.push_back(static_cast<uint8_t>(((c >> 12) & 63) << 2));
  }
  return write_png_rgb(AT_FDCWD, path.c_str(), width, height, rgb.data(), false);
}

uint32_t crc32_of(const uint8_t* bytes, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0u);
  }
  return ~crc;
}

void put_u32_be(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
}

// The PNG with its header's size changed (and the header's CRC made right again): a few hundred
// bytes that ask for a picture of width x height.
Bytes with_png_size(Bytes png, uint32_t width, uint32_t height) {
  // Signature (8), IHDR length and type (8), then width and height; the CRC after 13 bytes.
  put_u32_be(png, 16, width);
  put_u32_be(png, 20, height);
  put_u32_be(png, 29, crc32_of(png.data() + 12, 17));
  return png;
}

// A GIF of one 1x1 frame on a screen of the size given, the frame of the size given.
Bytes tiny_gif(unsigned screen_width, unsigned screen_height, unsigned width, unsigned height) {
  auto word = [](unsigned v) { return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; };
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  for (unsigned v : {screen_width, screen_height}) {
    const Bytes w = word(v);
    gif.insert(gif.end(), w.begin(), w.end());
  }
  // A global colour table of two entries, black and white.
  gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x2C, 0, 0, 0, 0});
  for (unsigned v : {width, height}) {
    const Bytes w = word(v);
    gif.insert(gif.end(), w.begin(), w.end());
  }
  // No local table; LZW codes of 3 bits: clear, colour 0, end.
  gif.insert(gif.end(), {0, 2, 2, 0x44, 0x01, 0, 0x3B});
  return gif;
}

// A GIF of `frames` frames of 1x1, each shown for 1/10 s, on a screen of the size given: 23
// bytes a frame that ask for the whole screen to be drawn each time.
Bytes gif_of_frames(unsigned screen_width, unsigned screen_height, unsigned frames) {
  Bytes gif = tiny_gif(screen_width, screen_height, 1, 1);
  gif.pop_back();  // the trailer
  Bytes frame = {0x21, 0xF9, 4, 0, 10, 0, 0, 0};   // the graphics control: a delay of 10/100 s
  frame.insert(frame.end(), gif.end() - 15, gif.end());  // descriptor, code size, data, block end
  gif.erase(gif.end() - 15, gif.end());
  for (unsigned n = 0; n < frames; ++n) gif.insert(gif.end(), frame.begin(), frame.end());
  gif.push_back(0x3B);
  return gif;
}


// The same with an extension in front of the frame whose first sub-block is empty: giflib reads
// on to the next empty one, so the two bytes behind it belong to the extension, not to a block
// of their own.
Bytes gif_behind_empty_extension(unsigned width, unsigned height) {
  Bytes gif = tiny_gif(1, 1, width, height);
  const Bytes extension = {0x21, 0x01, 0x00, 0x02, 0xAA, 0xBB, 0x00};
  gif.insert(gif.begin() + 19, extension.begin(), extension.end());
  return gif;
}

// Two frames of 8 x 4 that differ, so the flic has a delta frame to cut into.
Bytes good_flic() {
  FlicFrame a{8, 4, Bytes(768, 0), Bytes(32, 1)};
  for (int i = 0; i < 768; ++i) a.palette[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 64);
  FlicFrame b = a;
  for (size_t i = 0; i < 32; i += 3) b.pixels[i] = 7;
  Bytes out;
  return encode_flic({a, b}, FlicKind::FLI, 7, out) < 0 ? Bytes{} : out;
}

// A flic of nothing but empty frames (and the ring frame) with the good flic's header made
// `width` x `height`: a few bytes a frame that ask for a whole picture each.
Bytes empty_frames_flic(const Bytes& good, uint16_t frames, uint16_t width, uint16_t height) {
  Bytes out = first(good, 128);
  auto put_u16 = [&](size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put_u16(6, frames);
  put_u16(8, width);
  put_u16(10, height);
  const Bytes empty = {16, 0, 0, 0, 0xFA, 0xF1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint32_t n = 0; n <= frames; ++n) out.insert(out.end(), empty.begin(), empty.end());
  const auto size = static_cast<uint32_t>(out.size());
  for (int k = 0; k < 4; ++k) out[static_cast<size_t>(k)] = static_cast<uint8_t>(size >> (8 * k));
  return out;
}

// One frame larger than all the memory DOS hands out (640 KiB), and the ring frame: a whole file,
// so only the player on the virtual PC, which holds a frame in its memory to draw it, fails.
Bytes frame_beyond_dos_memory(const Bytes& good) {
  constexpr uint32_t FRAME_BYTES = 700000;
  Bytes out = empty_frames_flic(good, 1, 8, 4);
  out.insert(out.begin() + 128 + 16, FRAME_BYTES - 16, 0);
  for (int k = 0; k < 4; ++k) out[128 + static_cast<size_t>(k)] = static_cast<uint8_t>(FRAME_BYTES >> (8 * k));
  const auto size = static_cast<uint32_t>(out.size());
  for (int k = 0; k < 4; ++k) out[static_cast<size_t>(k)] = static_cast<uint8_t>(size >> (8 * k));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const Bytes flic = good_flic();
  if (flic.size() < 128 + 16) {
    std::fprintf(stderr, "the encoder gave no flic\n");
    return 1;
  }
  // Frame 2 cut off before its magic, halfway through its body, and one byte short of its end
  // (with no ring frame behind it).
  const size_t frame2 = 128 + u32_at(flic, 128);
  const size_t frame2_size = u32_at(flic, frame2);
  Bytes png;
  const bool ok =
      write_bytes(dir + "/good.fli", flic) &&
      write_bytes(dir + "/truncated.fli", first(flic, frame2 + 3)) &&
      write_bytes(dir + "/body_cut.fli", first(flic, frame2 + 16 + (frame2_size - 16) / 2)) &&
      write_bytes(dir + "/one_byte_short.fli", first(flic, frame2 + frame2_size - 1)) &&
      write_bytes(dir + "/cut_header.fli", first(flic, 60)) &&
      write_bytes(dir + "/many_empty.fli", empty_frames_flic(flic, 65535, 320, 200)) &&
      write_bytes(dir + "/huge_empty.fli", empty_frames_flic(flic, 2, 8192, 8192)) &&
      write_bytes(dir + "/frame_beyond_dos_memory.fli", frame_beyond_dos_memory(flic)) &&
      write_bytes(dir + "/not_a_flic.fli", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'}) &&
      write_picture(dir + "/frame_8x4.png", 8, 4, 3) &&
      write_picture(dir + "/frame_9x4.png", 9, 4, 3) &&
      write_picture(dir + "/many_colours.png", 8, 40, 300) &&
      read_bytes(dir + "/frame_8x4.png", png) &&
      write_bytes(dir + "/truncated.png", first(png, png.size() / 2)) &&
      write_bytes(dir + "/not_a_png.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'}) &&
      write_bytes(dir + "/huge_header.png", with_png_size(png, 30000, 30000)) &&
      write_bytes(dir + "/one_pixel.gif", tiny_gif(1, 1, 1, 1)) &&
      write_bytes(dir + "/huge_screen.gif", tiny_gif(30000, 30000, 1, 1)) &&
      write_bytes(dir + "/huge_frame.gif", tiny_gif(1, 1, 30000, 30000)) &&
      write_bytes(dir + "/frame_of_no_width.gif", tiny_gif(1, 1, 0, 1)) &&
      write_bytes(dir + "/huge_frame_behind_extension.gif", gif_behind_empty_extension(30000, 30000)) &&
      write_bytes(dir + "/pixel_behind_extension.gif", gif_behind_empty_extension(1, 1)) &&
      write_bytes(dir + "/cut.gif", first(tiny_gif(1, 1, 1, 1), 20)) &&
      write_bytes(dir + "/many_frames.gif", gif_of_frames(64, 64, 1000)) &&
      write_bytes(dir + "/bomb_screen.gif", gif_of_frames(7000, 7000, 1000)) &&
      write_bytes(dir + "/bomb_frames.gif", gif_of_frames(4000, 4000, 1000)) &&
      write_bytes(dir + "/bomb_frames.fli", empty_frames_flic(flic, 3000, 8192, 8192)) &&
      write_grey_png(dir + "/bomb_1bit.png", 32767, 32767, 1) &&
      write_grey_png(dir + "/bomb_8bit.png", 8000, 8000, 8) &&
      write_bytes(dir + "/not_a_video.mp4", {'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o', '\n'}) &&
      // A playlist naming another local file: a video reads only its own bytes.
      write_bytes(dir + "/playlist.m3u8",
                  text_bytes("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + dir + "/not_a_video.mp4\n#EXT-X-ENDLIST\n"));
  // A folder where a file is wanted: it opens but cannot be read, even for root.
  mkdir((dir + "/a_folder.fli").c_str(), 0755);
  mkdir((dir + "/a_folder.png").c_str(), 0755);
  // A folder whose first frame's name is taken by a file that is not a picture.
  mkdir((dir + "/frames_taken").c_str(), 0755);
  const bool taken = write_bytes(dir + "/frames_taken/000001.png", {'n', 'o', 't', 'e', 's', '\n'}) &&
                     write_bytes(dir + "/-dash.png", png);
  if (!ok || !taken) {
    std::fprintf(stderr, "cannot write the inputs into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
