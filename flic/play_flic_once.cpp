#include "flic/frame_loader.h"
#include "flic/frame_pacing.h"
#include "flic/players.h"
#include "platform/trace.h"

ResultCode play_flic_once(FlicReader& reader, PlaybackDevices& devices) {
  ResultCode result = RESULT_SUCCESS;
  for (uint32_t i = 0; i < reader.header.frames; ++i) {
    result = load_next_frame(reader, devices, 1);
    if (result < 0) break;
    trace_frame_decoded(i + 1);
    // Counted from the end of decoding: read and decode time come on top of the interval.
    const uint32_t deadline = frame_deadline(reader.header.speed, devices.clock);
    result = wait_for_deadline(deadline, devices);
    if (result < 0) break;
  }
  return result;
}
