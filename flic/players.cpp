/*
 * Plays a flic by reading a frame record, drawing it and polling clock and keyboard until its
 * interval is over. Both players depend on where the file stands: single playback reads on from
 * the current place, while the repeating one seeks to frame 1 and then back to frame 2 for each
 * pass. The clock holds the starting reading of one deadline, so a new deadline replaces the one
 * before it. Negative results end the loops, a key press among them.
 */
#include "flic/players.h"

#include "flic/chunks.h"
#include "flic/frame_records.h"
#include "platform/trace.h"

// Multiplies before dividing, so intervals under a second keep their units; the fraction of a unit
// is dropped.
uint32_t frame_deadline(uint32_t interval_ms, FrameClock& clock) {
  const uint32_t units = interval_ms * clock.units_per_second / 1000;
  clock.deadline_reading = read_frame_clock(clock);
  return clock.deadline_reading + units;
}

// Set at 1000000, a reading of 999800 fell by 200 and the wait goes on; a reading of 100 fell by
// 999900, more than 512, and counts as passed.
bool deadline_passed(const FrameClock& clock, uint32_t deadline, uint32_t now) {
  if (now >= deadline) return true;
  return now < clock.deadline_reading && clock.deadline_reading - now > MIDNIGHT_FALL_UNITS;
}

ResultCode wait_for_deadline(uint32_t deadline, PlaybackDevices& devices) {
  for (;;) {
    // Tested before the clock, so playback that runs late still checks for a key at each frame.
    if (key_ready(devices.keys) != 0) {
      read_key(devices.keys);
      return RESULT_KEY_PRESSED;
    }
    if (deadline_passed(devices.clock, deadline, read_frame_clock(devices.clock))) {
      return RESULT_SUCCESS;
    }
  }
}

ResultCode load_next_frame(FlicReader& reader, const DisplaySurface& display) {
  FrameRecord record{};
  const ResultCode result = next_frame_record(reader.source, &record);
  if (result < 0) return result;
  // An empty body leaves the picture as it is, yet the frame still takes its interval. Release
  // comes after decoding, which reads from the body.
  if (record.body.length > 0) decode_frame_chunks(flic_placement(reader), record.header, record.body, display);
  release_frame_record(reader.source, &record);
  return RESULT_SUCCESS;
}

ResultCode play_flic_once(FlicReader& reader, PlaybackDevices& devices) {
  ResultCode result = RESULT_SUCCESS;
  for (uint32_t i = 0; i < reader.header.frames; ++i) {
    result = load_next_frame(reader, devices.display);
    if (result < 0) break;
    trace_frame_decoded(i + 1);
    // Counted from the end of decoding: read and decode time come on top of the interval.
    const uint32_t deadline = frame_deadline(reader.header.speed, devices.clock);
    result = wait_for_deadline(deadline, devices);
    if (result < 0) break;
  }
  return result;
}

// With frame 1 at 128 and a size of 5000, frame 2 begins at 5128.
ResultCode find_frame2_offset(FlicReader& reader) {
  seek_in_flic(reader, reader.header.frame1_offset);
  uint8_t bytes[FRAME_HEADER_BYTES] = {};
  uint64_t missing = 0;
  const ResultCode result = read_from_source(reader.source, bytes, FRAME_HEADER_BYTES, &missing);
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
    // Waits before loading, because the picture on display still has its interval to run. The
    // deadline outlives the pass, so the ring frame is held before frame 2 follows.
    if (wait_for_deadline(deadline, devices) < 0) return RESULT_KEY_PRESSED;
    const ResultCode result = load_next_frame(reader, devices.display);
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
  // Needed even for a freshly opened flic, since finding frame 2 moves the file into frame 1.
  seek_in_flic(reader, reader.header.frame1_offset);
  // Set before frame 1 is read, so its read and decode time count into its own interval.
  uint32_t deadline = frame_deadline(reader.header.speed, devices.clock);
  ResultCode result = load_next_frame(reader, devices.display);
  if (result < 0) return result;
  trace_frame_decoded(1);
  for (;;) {
    result = play_cycle(reader, devices, deadline);
    // A key is the normal way out of the endless loop, so it becomes success here; play_flic_once
    // hands it on.
    if (result == RESULT_KEY_PRESSED) return RESULT_SUCCESS;
    if (result < 0) return result;
  }
}

ResultCode play_flic_on_devices(const char* path, uint32_t file_offset, FlicLoop loop,
                                BeforeFlicOpen before_open) {
  PlaybackDevices devices{};
  ResultCode result = open_playback_devices(devices);
  if (result < 0) return result;
  if (before_open != nullptr) before_open(path);
  FlicReader reader{};
  result = open_flic_source_at(&reader, path, file_offset);
  // A flic that failed to open is not closed, but the devices are closed on both paths.
  if (result >= 0) {
    center_flic_on_surface(reader, devices.display);
    result = loop == FlicLoop::ONCE ? play_flic_once(reader, devices) : play_flic_repeating(reader, devices);
    close_flic_source(reader);
  }
  close_playback_devices(devices);
  return result;
}
