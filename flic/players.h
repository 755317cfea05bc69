#pragma once
// Playing an open flic onto an open bundle of devices: each frame record read and drawn, and a
// frame's interval waited out on the frame clock while watching the keyboard; any key ends it.
// And the whole of a playback: devices and flic opened, played, closed again.
#include <cstdint>

#include "devices/display.h"
#include "devices/frame_clock.h"
#include "devices/playback_devices.h"
#include "flic/flic_source.h"
#include "base/result_code.h"

// A reading this far below the one a deadline was set from cannot be the clock's ordinary
// stumble at a tick boundary (at most one tick) or a tick that slipped between the BIOS read
// and the latch (one more): the BIOS count has restarted at midnight.
constexpr uint32_t MIDNIGHT_FALL_UNITS = 2 * 256;

// The clock reading `interval_ms` from now. Remembers the reading it started from.
uint32_t frame_deadline(uint32_t interval_ms, FrameClock& clock);
// True once `now` has reached the deadline, or the clock fell back past midnight since the
// deadline was set (which would otherwise keep the deadline out of reach until the next day).
bool deadline_passed(const FrameClock& clock, uint32_t deadline, uint32_t now);
// Polls keyboard and clock: 0 when the deadline has passed, RESULT_KEY_PRESSED when a key came
// (the key is taken out of the buffer). A waiting key wins even over a deadline long past.
ResultCode wait_for_deadline(uint32_t deadline, PlaybackDevices& devices);

// Reads the next frame record at the source's place and draws its chunks onto the display.
ResultCode load_next_frame(FlicReader& reader, const DisplaySurface& display);

// Frames 1 to `frames` once, from where the file stands (frame 1 after opening). Each frame gets
// its full interval after it is drawn. 0, RESULT_KEY_PRESSED, or the first failure.
ResultCode play_flic_once(FlicReader& reader, PlaybackDevices& devices);

// Sets `frame2_offset` from the size of frame 1; leaves the file 16 bytes into frame 1.
ResultCode find_frame2_offset(FlicReader& reader);

// Frame 1 once, then frames 2 to `frames` and the ring frame over and over. 0 when a key ended
// it, otherwise the first failure.
ResultCode play_flic_repeating(FlicReader& reader, PlaybackDevices& devices);

enum class FlicLoop : uint8_t {
  ONCE,       // play_flic_once
  REPEATING,  // play_flic_repeating
};
// What a caller does once the devices are open and before the flic is opened, with its path.
using BeforeFlicOpen = void (*)(const char* path);

// Opens the playback devices (a failure there is returned at once, nothing open), calls
// `before_open` when one is given, opens the flic that begins `file_offset` bytes into `path`,
// centres it on the display, plays it as `loop` says, and closes the flic and then the devices.
// The result of the first step that failed, else that of the playing.
ResultCode play_flic_on_devices(const char* path, uint32_t file_offset, FlicLoop loop,
                                BeforeFlicOpen before_open);
