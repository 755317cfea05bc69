#include "devices/file_reading.h"
#include "flic/frame_loader.h"
#include "flic/frame_pacing.h"
#include "flic/players.h"
#include "platform/trace.h"

ResultCode find_frame2_offset(FlicReader& reader) {
  seek_in_flic(reader, reader.header.frame1_offset);
  uint8_t bytes[FRAME_HEADER_BYTES] = {};
  const ResultCode result = read_bytes(reader.handle, bytes, FRAME_HEADER_BYTES);
  if (result < 0) return result;
  const FrameHeader frame1 = decode_frame_header(bytes);
  reader.header.frame2_offset = reader.header.frame1_offset + static_cast<uint32_t>(frame1.size);
  return RESULT_SUCCESS;
}

// One pass over frames 2 .. `frames` and the ring frame, which turns the picture back into
// frame 1. Frame records are traced by their number in the file: 2 .. frames + 1.
static ResultCode play_cycle(FlicReader& reader, PlaybackDevices& devices, uint32_t& deadline) {
  seek_in_flic(reader, reader.header.frame2_offset);
  for (uint32_t i = 0; i < reader.header.frames; ++i) {
    if (wait_for_deadline(deadline, devices) < 0) return RESULT_KEY_PRESSED;
    const ResultCode result = load_next_frame(reader, devices, 1);
    if (result < 0) return result;
    trace_frame_decoded(i + 2);
    deadline = frame_deadline(reader.header.speed, devices.clock);
  }
  return RESULT_SUCCESS;
}

ResultCode play_flic_repeating(FlicReader& reader, PlaybackDevices& devices) {
  // Without frames a cycle would hold no wait and no key test, and never end.
  if (reader.header.frames == 0) return RESULT_SUCCESS;
  if (reader.header.frame2_offset == 0) {
    const ResultCode result = find_frame2_offset(reader);
    if (result < 0) return result;
  }
  seek_in_flic(reader, reader.header.frame1_offset);
  // Set before frame 1 is read, so its read and decode time count into its own interval.
  uint32_t deadline = frame_deadline(reader.header.speed, devices.clock);
  ResultCode result = load_next_frame(reader, devices, 1);
  if (result < 0) return result;
  trace_frame_decoded(1);
  for (;;) {
    result = play_cycle(reader, devices, deadline);
    if (result == RESULT_KEY_PRESSED) return RESULT_SUCCESS;
    if (result < 0) return result;
  }
}
