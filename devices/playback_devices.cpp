/*
 * Brings up the player's devices as a unit, changing the video mode only once the others are open.
 */
#include "devices/playback_devices.h"

ResultCode open_playback_devices(PlaybackDevices& devices) {
  devices = PlaybackDevices{};
  ResultCode result = open_key_poll(devices.keys);
  if (result < 0) return result;
  result = open_frame_clock(devices.clock);
  if (result < 0) {
    close_key_poll(devices.keys);
    return result;
  }
  result = open_display(devices.display);
  // On failure open_display has already set the previous mode again, so it needs no close here.
  if (result < 0) {
    close_frame_clock(devices.clock);
    close_key_poll(devices.keys);
    return result;
  }
  return RESULT_SUCCESS;
}

void close_playback_devices(PlaybackDevices& devices) {
  close_display(devices.display);
  close_frame_clock(devices.clock);
  close_key_poll(devices.keys);
}
