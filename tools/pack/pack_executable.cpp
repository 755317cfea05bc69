#include "tools/pack/pack_executable.h"

#include <sys/stat.h>

#include <cstddef>
#include <cerrno>
#include <cstring>

#include "flic/animation_slot_finder.h"
#include "flic/flic_file.h"
#include "flic/frame_records.h"
#include "tools/encoder/byte_order.h"
#include "tools/encoder/flic_layout.h"
#include "tools/encoder/output_file.h"

namespace {

// The one finder of the slot; the marker is the slot's own, and the symbol table decides where
// the marker's text occurs more than once.
ResultCode find_slot(const std::vector<uint8_t>& image, size_t& slot) {
  const SlotSearch search = find_animation_slot(image.data(), image.size());
  if (search.found == SlotFound::NONE) return PACK_NO_MARKER;
  if (search.found == SlotFound::AMBIGUOUS) return PACK_MANY_MARKERS;
  slot = search.offset;
  return RESULT_SUCCESS;
}

// Walks the frame records from the first one as the player walks them: each of the header's
// frames must be whole and marked as a frame. The ring frame behind them is not required.
ResultCode check_frames(FlicReader& reader, PackReport& report) {
  for (uint32_t n = 1; n <= reader.header.frames; ++n) {
    FrameRecord record{};
    const ResultCode result = next_frame_record(reader.source, &record);
    if (result < 0 || record.missing > 0) {
      report.bad_frame = record.number;
      return result == RESULT_BAD_FRAME ? PACK_BAD_FRAME : PACK_FLIC_CUT_SHORT;
    }
  }
  report.bad_frame = 0;
  return RESULT_SUCCESS;
}

unsigned mode_of(const std::string& path) {
  struct stat st = {};
  // When the image cannot be examined the output still becomes an executable file. Otherwise the
  // mask keeps the permission bits and drops the file type.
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
  FlicReader reader{};
  const ResultCode sniffed = open_flic_in_memory(reader, flic.data(), flic.size(), 0);
  if (sniffed == RESULT_NOT_FLIC || sniffed == RESULT_CUT_SHORT) return PACK_NOT_A_FLIC;
  ResultCode frames = check_frames(reader, report);
  if (frames < 0) return frames;
  report.image_bytes = static_cast<uint32_t>(image.size());
  report.flic_bytes = static_cast<uint32_t>(flic.size());
  const size_t value_at = slot + offsetof(AnimationOffsetSlot, value);
  store_u32(image.data() + value_at, report.image_bytes);
  report.slot_offset = static_cast<uint32_t>(value_at);
  ResultCode result = RESULT_SUCCESS;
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
  // Where the slot already points at a flic (whole or not), the image ends there: the build and
  // every pack put the flic straight behind the image.
  FlicReader packed{};
  uint32_t packed_at = 0;
  sniff_flic(image.data(), image.size(), packed, &packed_at);
  const SlotSearch slot = find_animation_slot(image.data(), image.size());
  if (packed_at > 0 && slot.found == SlotFound::ONE && packed_at >= slot.offset + sizeof(AnimationOffsetSlot)) {
    r.replaced_bytes = static_cast<uint32_t>(image.size() - packed_at);
    image.resize(packed_at);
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
