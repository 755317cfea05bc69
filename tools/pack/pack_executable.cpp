#include "tools/pack/pack_executable.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "flic/animation_offset.h"
#include "tools/encoder/byte_order.h"
#include "tools/encoder/flic_layout.h"
#include "tools/encoder/output_file.h"
#include "tools/pack/elf_symbol.h"

namespace {

constexpr size_t MARKER_BYTES = ANIMATION_OFFSET_MARKER_BYTES;

// Offsets of every whole marker (its 4-byte slot included) in the image.
std::vector<size_t> find_markers(const std::vector<uint8_t>& image) {
  std::vector<size_t> found;
  const uint8_t* marker = reinterpret_cast<const uint8_t*>(animation_offset_marker());
  auto from = image.begin();
  for (;;) {
    auto at = std::search(from, image.end(), marker, marker + MARKER_BYTES);
    if (at == image.end()) break;
    size_t offset = static_cast<size_t>(at - image.begin());
    if (offset + MARKER_BYTES + 4 <= image.size()) found.push_back(offset);
    from = at + 1;
  }
  return found;
}

// The slot's object as the program defines it; its name is in the image's symbol table.
constexpr char SLOT_SYMBOL[] = "GLIMMERHOLD_ANIMATION_SLOT";

// The marker's text also lands in the image wherever code compares against it, so when it occurs
// more than once the symbol table decides which copy is the slot.
ResultCode find_slot(const std::vector<uint8_t>& image, size_t& slot) {
  std::vector<size_t> markers = find_markers(image);
  if (markers.empty()) return PACK_NO_MARKER;
  if (markers.size() == 1) {
    slot = markers[0];
    return ENCODE_OK;
  }
  size_t named = 0;
  if (!elf_symbol_file_offset(image, SLOT_SYMBOL, named)) return PACK_MANY_MARKERS;
  for (size_t at : markers) {
    if (at == named) {
      slot = at;
      return ENCODE_OK;
    }
  }
  return PACK_MANY_MARKERS;
}

bool is_flic(const std::vector<uint8_t>& flic) {
  if (flic.size() < FLIC_HEADER_BYTES) return false;
  uint16_t magic = load_u16(flic.data() + HEADER_MAGIC_AT);
  return magic == FLI_MAGIC || magic == FLC_MAGIC;
}

// Walks the frame records from the first one: each of the header's frames must be whole and
// marked as a frame. The ring frame behind them is not required.
ResultCode check_frames(const std::vector<uint8_t>& flic, PackReport& report) {
  bool fli = load_u16(flic.data() + HEADER_MAGIC_AT) == FLI_MAGIC;
  uint64_t at = fli ? FLIC_HEADER_BYTES : load_u32(flic.data() + HEADER_FRAME1_AT);
  uint32_t frames = load_u16(flic.data() + HEADER_FRAMES_AT);
  for (uint32_t n = 1; n <= frames; ++n) {
    report.bad_frame = n;
    if (at + FRAME_HEADER_BYTES > flic.size()) return PACK_FLIC_CUT_SHORT;
    uint32_t size = load_u32(flic.data() + at + FRAME_SIZE_AT);
    if (load_u16(flic.data() + at + FRAME_MAGIC_AT) != FRAME_MAGIC) return PACK_BAD_FRAME;
    if (size < FRAME_HEADER_BYTES) return PACK_BAD_FRAME;
    if (at + size > flic.size()) return PACK_FLIC_CUT_SHORT;
    at += size;
  }
  report.bad_frame = 0;
  return ENCODE_OK;
}

unsigned mode_of(const std::string& path) {
  struct stat st = {};
  if (::stat(path.c_str(), &st) != 0) return 0755;
  return st.st_mode & 07777;
}

}  // namespace

ResultCode pack_bytes(std::vector<uint8_t> image, std::vector<uint8_t> flic,
                      std::vector<uint8_t>& out, PackReport& report) {
  if (image.size() > 0xFFFFFFFFull || image.size() + flic.size() > 0xFFFFFFFFull) {
    return PACK_IMAGE_TOO_LARGE;
  }
  size_t slot = 0;
  ResultCode found = find_slot(image, slot);
  if (found < 0) return found;
  if (!is_flic(flic)) return PACK_NOT_A_FLIC;
  ResultCode frames = check_frames(flic, report);
  if (frames < 0) return frames;
  report.image_bytes = static_cast<uint32_t>(image.size());
  report.flic_bytes = static_cast<uint32_t>(flic.size());
  store_u32(image.data() + slot + MARKER_BYTES, report.image_bytes);
  report.slot_offset = static_cast<uint32_t>(slot + MARKER_BYTES);
  ResultCode result = ENCODE_OK;
  uint32_t size_field = load_u32(flic.data() + HEADER_SIZE_AT);
  if (size_field != report.flic_bytes) {
    report.old_size_field = size_field;
    store_u32(flic.data() + HEADER_SIZE_AT, report.flic_bytes);
    result = PACK_SIZE_FIXED;
  }
  out = std::move(image);
  out.insert(out.end(), flic.begin(), flic.end());
  return result;
}

ResultCode pack_executable(const std::string& image_path, const std::string& flic_path,
                           const std::string& out_path, PackReport* report) {
  PackReport local;
  PackReport& r = report != nullptr ? *report : local;
  r = PackReport{};
  std::vector<uint8_t> image;
  std::vector<uint8_t> flic;
  if (!read_whole_file(image_path, image)) {
    r.failed_path = image_path;
    r.error_number = errno;
    return PACK_READ_FAILED;
  }
  if (!read_whole_file(flic_path, flic)) {
    r.failed_path = flic_path;
    r.error_number = errno;
    return PACK_READ_FAILED;
  }
  std::vector<uint8_t> out;
  ResultCode result = pack_bytes(std::move(image), std::move(flic), out, r);
  if (result < 0) return result;
  ResultCode written = write_file_replacing(out_path, out, mode_of(image_path));
  if (written < 0) {
    r.failed_path = out_path;
    r.error_number = errno;
    return written;
  }
  return result;
}

const char* pack_result_text(ResultCode code) {
  switch (code) {
    case PACK_SIZE_FIXED: return "the flic's size field was wrong and has been corrected";
    case PACK_NO_MARKER: return "the image has no animation-offset marker";
    case PACK_MANY_MARKERS:
      return "the image holds the animation-offset marker more than once, and its symbol table "
             "does not say which is the slot";
    case PACK_NOT_A_FLIC: return "not a flic file (no AF11h/AF12h header)";
    case PACK_READ_FAILED: return "cannot read the file";
    case PACK_IMAGE_TOO_LARGE: return "image and flic together pass 4 GiB";
    case PACK_FLIC_CUT_SHORT: return "the flic is cut short: a frame record runs past its end";
    case PACK_BAD_FRAME: return "Bad frame in flic";
    default: return encoder_result_text(code);
  }
}
