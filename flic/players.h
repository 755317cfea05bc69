#pragma once
// Playing an open flic onto an open bundle of devices, paced by its speed; any key ends it.
#include "base/result_code.h"
#include "devices/playback_devices.h"
#include "flic/flic_source.h"

// Frames 1 to `frames` once, from where the file stands (frame 1 after opening). Each frame gets
// its full interval after it is drawn. 0, RESULT_KEY_PRESSED, or the first failure.
ResultCode play_flic_once(FlicReader& reader, PlaybackDevices& devices);

// Sets `frame2_offset` from the size of frame 1; leaves the file 16 bytes into frame 1.
ResultCode find_frame2_offset(FlicReader& reader);

// Frame 1 once, then frames 2 to `frames` and the ring frame over and over. 0 when a key ended
// it, otherwise the first failure.
ResultCode play_flic_repeating(FlicReader& reader, PlaybackDevices& devices);
