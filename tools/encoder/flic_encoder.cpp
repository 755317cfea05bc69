/*
 * Builds a FLIC file in memory, one frame record at a time, and hands over the bytes once they are
 * complete. The calls go begin_flic, add_flic_frame for each picture, then finish_flic;
 * encode_flic runs that sequence over a vector. FlicEncoder carries the state between calls: the
 * growing file, the last picture to compare the next one with, and the first picture, which the
 * closing ring record leads back to. The header's space is reserved at the start and filled in
 * last, because its size and offsets depend on the records.
 */
#include "tools/encoder/flic_encoder.h"

#include <cstdint>
#include <utility>

#include "tools/encoder/byte_order.h"
#include "tools/encoder/flic_layout.h"

namespace {

// The header stores the frame count in 16 bits.
constexpr uint32_t MAX_FRAMES = 0xFFFF;
constexpr uint32_t MAX_FLI_SPEED = 0xFFFF;
constexpr uint16_t FLI_FLAGS = 0;
constexpr uint16_t FLC_FLAGS = 3;  // "file complete and header up to date"
constexpr uint16_t DEPTH = 8;
// The header's file size field has 32 bits, so a longer file could not state its own length.
constexpr uint64_t MAX_FLIC_BYTES = 0xFFFFFFFFull;

// Runs before anything is appended, so a refused frame leaves the encoder as it was and another
// can be tried. The ring record is not counted in frame_count, so it takes nothing from the frame
// limit.
ResultCode check_frame(const FlicEncoder& e, const FlicFrame& frame) {
  if (frame.width != e.width || frame.height != e.height) return ENCODE_MIXED_SIZES;
  size_t pixels = static_cast<size_t>(e.width) * static_cast<size_t>(e.height);
  if (frame.pixels.size() != pixels) return ENCODE_BAD_PIXELS;
  if (frame.palette.size() != PALETTE_BYTES) return ENCODE_BAD_PALETTE;
  for (uint8_t v : frame.palette) {
    if (v > PALETTE_COMPONENT_MAX) return ENCODE_BAD_PALETTE;
  }
  if (e.frame_count >= MAX_FRAMES) return ENCODE_TOO_MANY_FRAMES;
  return RESULT_SUCCESS;
}

FrameChange change_between(const FlicEncoder& e, const uint8_t* palette_before,
                           const uint8_t* pixels_before, const uint8_t* palette_after,
                           const uint8_t* pixels_after) {
  FrameChange change;
  change.palette_before = palette_before;
  change.palette_after = palette_after;
  change.picture.before = pixels_before;
  change.picture.after = pixels_after;
  change.picture.width = e.width;
  change.picture.height = e.height;
  return change;
}

// Needs every record in place, the ring included, since the size is taken from the buffer. Fields
// not stored here keep the zeros begin_flic put there.
void write_header(FlicEncoder& e) {
  uint8_t* h = e.bytes.data();
  store_u32(h + HEADER_SIZE_AT, static_cast<uint32_t>(e.bytes.size()));
  store_u16(h + HEADER_MAGIC_AT, e.kind == FlicKind::FLI ? FLI_MAGIC : FLC_MAGIC);
  store_u16(h + HEADER_FRAMES_AT, e.frame_count);
  store_u16(h + HEADER_WIDTH_AT, static_cast<uint32_t>(e.width));
  store_u16(h + HEADER_HEIGHT_AT, static_cast<uint32_t>(e.height));
  store_u16(h + HEADER_DEPTH_AT, DEPTH);
  store_u16(h + HEADER_FLAGS_AT, e.kind == FlicKind::FLI ? FLI_FLAGS : FLC_FLAGS);
  store_u32(h + HEADER_SPEED_AT, e.speed);
  if (e.kind == FlicKind::FLC) {
    store_u32(h + HEADER_FRAME1_AT, FLIC_HEADER_BYTES);
    // The second record starts where the first ends: with a first record of 1000 bytes, that is
    // 1000 past the header.
    store_u32(h + HEADER_FRAME2_AT, FLIC_HEADER_BYTES + e.frame1_size);
  }
}

// Assigning a fresh encoder drops the pictures, bytes and stats together and leaves open false.
void close_encoder(FlicEncoder& e) {
  e = FlicEncoder{};
}

}  // namespace

ResultCode begin_flic(FlicEncoder& encoder, FlicKind kind, uint32_t speed, int16_t width,
                      int16_t height) {
  // Anything in progress is discarded even if the new arguments are then refused.
  close_encoder(encoder);
  if (width <= 0 || height <= 0) return ENCODE_BAD_SIZE;
  if (kind == FlicKind::FLI && speed > MAX_FLI_SPEED) return ENCODE_BAD_SPEED;
  encoder.kind = kind;
  encoder.speed = speed;
  encoder.width = width;
  encoder.height = height;
  // Placeholder for the header, so that records are appended at their final offsets.
  encoder.bytes.assign(FLIC_HEADER_BYTES, 0);
  encoder.open = true;
  return RESULT_SUCCESS;
}

// The first frame is written whole (every palette entry, a picture that depends on nothing on the
// screen): the player starts on whatever palette the display mode left, and the picture must not
// rest on what was drawn before either.
ResultCode add_flic_frame(FlicEncoder& e, const FlicFrame& frame) {
  if (!e.open) return ENCODE_NOT_STARTED;
  ResultCode checked = check_frame(e, frame);
  if (checked < 0) return checked;
  size_t start = e.bytes.size();
  bool first = e.frame_count == 0;
  // Null pointers make code_frame write the palette and picture whole.
  const uint8_t* palette_before = first ? nullptr : e.last_palette.data();
  const uint8_t* pixels_before = first ? nullptr : e.last_pixels.data();
  FrameChange change = change_between(e, palette_before, pixels_before, frame.palette.data(),
                                      frame.pixels.data());
  code_frame(change, e.kind, e.scratch, e.bytes, e.stats);
  if (e.bytes.size() > MAX_FLIC_BYTES) return ENCODE_TOO_LARGE;
  // Kept until finish_flic: the size gives the second record's offset, the palette and pixels are
  // the ring's target.
  if (first) {
    e.frame1_size = static_cast<uint32_t>(e.bytes.size() - start);
    e.first_palette = frame.palette;
    e.first_pixels = frame.pixels;
  }
  // Replaced only after code_frame has run, because `change` points into these two vectors.
  e.last_palette = frame.palette;
  e.last_pixels = frame.pixels;
  ++e.frame_count;
  return RESULT_SUCCESS;
}

ResultCode finish_flic(FlicEncoder& e, std::vector<uint8_t>& out) {
  if (!e.open) return ENCODE_NOT_STARTED;
  if (e.frame_count == 0) {
    close_encoder(e);
    return ENCODE_NO_FRAMES;
  }
  // The ring goes from the last picture to the first, so a looping player can continue with the
  // second frame. For a flic of one frame both sides are equal.
  FrameChange ring = change_between(e, e.last_palette.data(), e.last_pixels.data(),
                                    e.first_palette.data(), e.first_pixels.data());
  code_frame(ring, e.kind, e.scratch, e.bytes, e.stats);
  if (e.bytes.size() > MAX_FLIC_BYTES) {
    close_encoder(e);
    return ENCODE_TOO_LARGE;
  }
  write_header(e);
  out = std::move(e.bytes);
  // Closing wipes the stats, so they are put back for the caller to read.
  FlicEncoderStats stats = e.stats;
  close_encoder(e);
  e.stats = stats;
  return RESULT_SUCCESS;
}

// The first frame sets the size the others must match. On failure `out` and `stats` are left
// untouched.
ResultCode encode_flic(const std::vector<FlicFrame>& frames, FlicKind kind, uint32_t speed,
                       std::vector<uint8_t>& out, FlicEncoderStats* stats) {
  if (frames.empty()) return ENCODE_NO_FRAMES;
  FlicEncoder encoder;
  ResultCode result = begin_flic(encoder, kind, speed, frames[0].width, frames[0].height);
  for (size_t i = 0; result >= 0 && i < frames.size(); ++i) {
    result = add_flic_frame(encoder, frames[i]);
  }
  if (result < 0) return result;
  result = finish_flic(encoder, out);
  if (result >= 0 && stats != nullptr) *stats = encoder.stats;
  return result;
}
