#pragma once
// The three devices the flic player needs, opened and closed as one.
#include "base/result_code.h"
#include "devices/display.h"
#include "devices/frame_clock.h"
#include "devices/key_poll.h"

struct PlaybackDevices {
  DisplaySurface display;
  FrameClock clock;
  KeyPoll keys;
};

// Opens keyboard poll, clock and display in that order; on a failure closes what was opened, in
// reverse, and gives the failure back unchanged.
ResultCode open_playback_devices(PlaybackDevices& devices);
// Display, clock, keyboard poll: the reverse of opening.
void close_playback_devices(PlaybackDevices& devices);
