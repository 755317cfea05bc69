#include "tools/encoder/gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/encoder/output_file.h"

namespace {

constexpr int MAX_SIDE = 32767;
// LZW codes are at most 12 bits and one code gives at most 4096 pixels, so a byte of image data
// gives at most 2731 pixels; the slack covers the dictionary's first codes. A frame or a screen
// larger than its file's bytes can fill is refused before giflib allocates it.
constexpr uint64_t LZW_MOST_PIXELS_PER_BYTE = 4096 * 8 / 12 + 1;
constexpr uint64_t LZW_PIXELS_SLACK = 4096;
// The blocks of a GIF, as the walk below reads them.
constexpr uint8_t EXTENSION_BLOCK = 0x21;
constexpr uint8_t IMAGE_BLOCK = 0x2C;
constexpr uint8_t TRAILER_BLOCK = 0x3B;
constexpr size_t HEADER_BYTES = 13;  // signature, version and the logical screen descriptor
constexpr size_t IMAGE_DESCRIPTOR_BYTES = 9;
constexpr uint8_t HAS_COLOUR_TABLE = 0x80;

uint64_t most_pixels(uint64_t bytes) { return bytes * LZW_MOST_PIXELS_PER_BYTE + LZW_PIXELS_SLACK; }

unsigned word_at(const uint8_t* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

int read_memory(GifFileType* gif, GifByteType* out, int count) {
  auto* m = static_cast<MemoryReader*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(count), m->size - m->at);
  std::memcpy(out, m->data + m->at, n);
  m->at += n;
  return static_cast<int>(n);
}

// Skips the data sub-blocks at `at`, counting their bytes. False when the file ends first.
bool skip_sub_blocks(const uint8_t* data, size_t size, size_t& at, uint64_t& bytes) {
  while (at < size) {
    const size_t length = data[at++];
    if (length == 0) return true;
    if (length > size - at) return false;
    bytes += length;
    at += length;
  }
  return false;
}

// What the walk below found: the frames and the pixels giflib will hold and the canvas draw.
struct GifWalk {
  uint64_t frames = 0;
  uint64_t work = 0;  // each frame's own pixels, decoded and kept, and the screen it is drawn on
};

// Walks the blocks of the file (what giflib will read) and checks every size it would allocate
// against what the file can hold and what the budget allows. A structure it cannot follow is
// left for giflib to name.
bool walk_fits(const uint8_t* data, size_t size, const InputBudget& budget, GifWalk& walk, std::string& error) {
  if (size < HEADER_BYTES) return true;
  const unsigned screen_width = word_at(data + 6);
  const unsigned screen_height = word_at(data + 8);
  const uint64_t screen = static_cast<uint64_t>(screen_width) * screen_height;
  if (screen > most_pixels(size)) {
    error = "a screen of " + std::to_string(screen_width) + "x" + std::to_string(screen_height) +
            " is more than its " + std::to_string(size) + " bytes can fill";
    return false;
  }
  error = budget_refusal(budget, screen_width, screen_height, 1);
  if (!error.empty()) return false;
  size_t at = HEADER_BYTES;
  if (data[10] & HAS_COLOUR_TABLE) at += 3u << ((data[10] & 7) + 1);
  while (at < size && data[at] != TRAILER_BLOCK) {
    uint64_t bytes = 0;
    if (data[at] == EXTENSION_BLOCK) {
      at += 2;
      // DGifSlurp reads on past an empty first sub-block, up to the next empty one: what
      // follows it is still the extension's for giflib, and so it is here.
      if (at < size && data[at] == 0) ++at;
      if (!skip_sub_blocks(data, size, at, bytes)) return true;
    } else if (data[at] == IMAGE_BLOCK) {
      if (size - at < 1 + IMAGE_DESCRIPTOR_BYTES) return true;
      const uint8_t* d = data + at + 1;
      const unsigned width = word_at(d + 4);
      const unsigned height = word_at(d + 6);
      const uint64_t pixels = static_cast<uint64_t>(width) * height;
      at += 1 + IMAGE_DESCRIPTOR_BYTES;
      if (d[8] & HAS_COLOUR_TABLE) at += 3u << ((d[8] & 7) + 1);
      at += 1;  // the LZW code size
      ++walk.frames;
      if (!skip_sub_blocks(data, size, at, bytes)) bytes = size;
      const std::string frame = "frame " + std::to_string(walk.frames);
      if (pixels > most_pixels(bytes)) {
        error = frame + " of " + std::to_string(width) + "x" + std::to_string(height) + " is more than its " +
                std::to_string(bytes) + " bytes can fill";
        return false;
      }
      error = budget_refusal(budget, width, height, 1);
      if (!error.empty()) {
        error = frame + ": " + error;
        return false;
      }
      walk.work += pixels + screen;
    } else {
      return true;
    }
  }
  return true;
}

// The sizes checked before giflib reads the file: every frame as walk_fits finds it, and the
// work of all of them (each frame's pixels and the whole screen it is laid on) within the budget.
bool sizes_fit(const uint8_t* data, size_t size, const InputBudget& budget, std::string& error) {
  GifWalk walk;
  if (!walk_fits(data, size, budget, walk, error)) return false;
  if (walk.work > static_cast<uint64_t>(budget.most_work)) {
    error = std::to_string(walk.frames) + " frames on a screen of " + std::to_string(word_at(data + 6)) + "x" +
            std::to_string(word_at(data + 8)) + " are " + std::to_string(walk.work) +
            " pixels to decode and draw, more than the " + std::to_string(budget.most_work) + " --max-work allows";
    return false;
  }
  return true;
}

// giflib's text for its error code; it has none for a code it does not list.
std::string gif_error_text(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "giflib error " + std::to_string(code);
}

// Why DGifSlurp stopped. Two of its refusals set no error code: a frame of no width or height,
// and a frame whose pixels could not be allocated.
std::string slurp_failure(const GifFileType& gif) {
  const int why = gif.Error;
  if (why == D_GIF_ERR_READ_FAILED) return "bad GIF: cut short by the end of the file";
  if (why != 0) return "bad GIF: " + gif_error_text(why);
  if (gif.ImageCount < 1) return "a GIF without frames";
  const GifImageDesc& last = gif.SavedImages[gif.ImageCount - 1].ImageDesc;
  const std::string frame = "frame " + std::to_string(gif.ImageCount);
  if (last.Width <= 0 || last.Height <= 0) {
    return "bad GIF: " + frame + " has no pixels (" + std::to_string(last.Width) + "x" +
           std::to_string(last.Height) + ")";
  }
  return "not enough memory for " + frame;
}

// Browsers show a frame with a delay of 0 or 1 hundredths for 10; so does this reader, so a GIF
// plays here as it does there.
constexpr int SHORTEST_DELAY = 2;
constexpr int DELAY_FOR_SHORT = 10;

int delay_of(GifFileType* gif, int frame, GraphicsControlBlock& control) {
  control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  DGifSavedExtensionToGCB(gif, frame, &control);
  return control.DelayTime < SHORTEST_DELAY ? DELAY_FOR_SHORT : control.DelayTime;
}

void clear_rectangle(GifFrames& f) {
  const int canvas_width = f.gif->SWidth;
  for (int y = f.top; y < f.top + f.height; ++y) {
    std::fill_n(f.canvas.begin() + (static_cast<long>(y) * canvas_width + f.left) * 3, f.width * 3, 0);
  }
}

// Draws frame `n` over the canvas, within the canvas's bounds.
void draw_frame(GifFrames& f, int n, const GraphicsControlBlock& control) {
  const SavedImage& image = f.gif->SavedImages[n];
  const GifImageDesc& desc = image.ImageDesc;
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : f.gif->SColorMap;
  const int canvas_width = f.gif->SWidth;
  const int canvas_height = f.gif->SHeight;
  f.left = std::clamp(desc.Left, 0, canvas_width);
  f.top = std::clamp(desc.Top, 0, canvas_height);
  f.width = std::clamp(desc.Left + desc.Width, 0, canvas_width) - f.left;
  f.height = std::clamp(desc.Top + desc.Height, 0, canvas_height) - f.top;
  for (int y = f.top; y < f.top + f.height; ++y) {
    const GifByteType* row = image.RasterBits + static_cast<long>(y - desc.Top) * desc.Width;
    for (int x = f.left; x < f.left + f.width; ++x) {
      const int index = row[x - desc.Left];
      if (index == control.TransparentColor || map == nullptr || index >= map->ColorCount) continue;
      uint8_t* at = f.canvas.data() + (static_cast<long>(y) * canvas_width + x) * 3;
      at[0] = map->Colors[index].Red;
      at[1] = map->Colors[index].Green;
      at[2] = map->Colors[index].Blue;
    }
  }
}

}  // namespace

ResultCode open_gif_frames(GifFrames& f, const std::string& path, std::string& error, const InputBudget& budget) {
  f = GifFrames{};
  std::vector<uint8_t> bytes;
  if (!read_whole_file(path, bytes)) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return GIF_UNREADABLE;
  }
  return open_gif_memory(f, bytes.data(), bytes.size(), error, budget);
}

ResultCode open_gif_memory(GifFrames& f, const uint8_t* data, size_t size, std::string& error,
                           const InputBudget& budget) {
  f = GifFrames{};
  if (!sizes_fit(data, size, budget, error)) return GIF_UNREADABLE;
  MemoryReader reader{data, size, 0};
  int code = 0;
  f.gif = DGifOpen(&reader, read_memory, &code);
  if (f.gif == nullptr) {
    error = "not a GIF file: " + gif_error_text(code);
    return GIF_UNREADABLE;
  }
  if (DGifSlurp(f.gif) != GIF_OK || f.gif->ImageCount < 1) {
    error = slurp_failure(*f.gif);
    close_gif_frames(f);
    return GIF_UNREADABLE;
  }
  if (f.gif->SWidth < 1 || f.gif->SHeight < 1 || f.gif->SWidth > MAX_SIDE || f.gif->SHeight > MAX_SIDE) {
    error = "a GIF's screen must be 1..32767 pixels a side";
    close_gif_frames(f);
    return GIF_UNREADABLE;
  }
  f.gif->UserData = nullptr;  // everything is read
  f.screen_width = f.gif->SWidth;
  f.screen_height = f.gif->SHeight;
  f.canvas.assign(static_cast<size_t>(f.gif->SWidth) * static_cast<size_t>(f.gif->SHeight) * 3, 0);
  return RESULT_SUCCESS;
}

int gif_frame_count(const GifFrames& f) { return f.gif != nullptr ? f.gif->ImageCount : 0; }

double gif_frame_interval(const GifFrames& f) {
  if (gif_frame_count(f) < 2) return 0;  // a still picture
  int shortest = 0;
  for (int i = 0; i < gif_frame_count(f); ++i) {
    GraphicsControlBlock control;
    const int delay = delay_of(f.gif, i, control);
    if (shortest == 0 || delay < shortest) shortest = delay;
  }
  return shortest / 100.0;
}

int next_gif_frame(GifFrames& f, PngPicture& picture, double& start, double& duration) {
  if (f.next >= gif_frame_count(f)) return 0;
  if (f.next > 0) {
    if (f.disposal == DISPOSE_BACKGROUND) clear_rectangle(f);
    if (f.disposal == DISPOSE_PREVIOUS) f.canvas = f.before;
  }
  GraphicsControlBlock control;
  const int delay = delay_of(f.gif, f.next, control);
  if (control.DisposalMode == DISPOSE_PREVIOUS) f.before = f.canvas;
  draw_frame(f, f.next, control);
  f.disposal = control.DisposalMode;
  picture = PngPicture{};
  picture.width = f.gif->SWidth;
  picture.height = f.gif->SHeight;
  picture.rgb = f.canvas;
  start = f.start;
  duration = delay / 100.0;
  f.start += duration;
  f.next++;
  return 1;
}

void close_gif_frames(GifFrames& f) {
  if (f.gif != nullptr) DGifCloseFile(f.gif, nullptr);
  f.gif = nullptr;
}
