#pragma once
// The Sound Blaster's output through the host's sound device. The machine's thread resamples
// the DAC values and puts them into a ring; the device's callback plays them with a short
// jitter buffer and plays silence whenever nothing comes.
#include <SDL.h>

#include "frontends/sample_ring.h"
#include "frontends/sound_resampler.h"

// The device starts playing once this much is buffered, and drops back to it when the buffer
// grows past AUDIO_MAX_LATENCY_SAMPLES (the host's and the machine's clocks drift apart).
constexpr size_t AUDIO_START_SAMPLES = SOUND_OUTPUT_RATE * 30 / 1000;
constexpr size_t AUDIO_MAX_LATENCY_SAMPLES = SOUND_OUTPUT_RATE * 120 / 1000;

struct WindowAudio {
  SampleRing ring;
  SoundResampler resampler;  // the machine's thread only
  bool playing;              // the device's thread only
  SDL_AudioDeviceID device;  // 0 while closed
  bool open_failed;
};

// The machine's thread: one DAC value.
void feed_window_audio(WindowAudio& audio, MachineTime time, uint8_t level);
// The window's thread: opens the default output device. False when there is none.
bool open_window_audio(WindowAudio& audio);
void close_window_audio(WindowAudio& audio);
