/*
 * Moves the machine's sound to an SDL playback device, with the ring as the meeting point of two
 * threads. feed_window_audio resamples each level and pushes what comes out; SDL calls
 * fill_from_ring on its own thread to pull samples. Opening can be asked for repeatedly: an open
 * device is kept, and one failure is remembered, so the message is printed once.
 */
#include "frontends/window_audio.h"

#include <cstdio>
#include <cstring>

#include "platform/program_path.h"

namespace {

constexpr uint16_t DEVICE_BUFFER_SAMPLES = 512;

void fill_from_ring(void* userdata, Uint8* stream, int bytes) {
  WindowAudio& audio = *static_cast<WindowAudio*>(userdata);
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  size_t wanted = static_cast<size_t>(bytes) / sizeof(int16_t);
  size_t available = ring_available(audio.ring);
  if (!audio.playing && available >= AUDIO_START_SAMPLES) audio.playing = true;
  // A backlog of 130 ms is over the 120 ms limit, so 100 ms are dropped and the 30 ms starting
  // level remains.
  if (available > AUDIO_MAX_LATENCY_SAMPLES) {
    ring_skip(audio.ring, available - AUDIO_START_SAMPLES);
  }
  size_t got = audio.playing ? ring_read(audio.ring, out, wanted) : 0;
  if (got < wanted) {
    std::memset(out + got, 0, (wanted - got) * sizeof(int16_t));
    audio.playing = false;  // ran dry: buffer up again before playing on
  }
}

}  // namespace

void feed_window_audio(WindowAudio& audio, MachineTime time, uint8_t level) {
  int16_t samples[SOUND_MAX_BATCH];
  size_t n = resample_sound(audio.resampler, time, level, samples);
  if (n > 0) ring_write(audio.ring, samples, n);
}

bool open_window_audio(WindowAudio& audio) {
  if (audio.device != 0) return true;
  if (audio.open_failed) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "%s: no sound: %s\n", program_name(), SDL_GetError());
    audio.open_failed = true;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(SOUND_OUTPUT_RATE);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = DEVICE_BUFFER_SAMPLES;
  want.callback = fill_from_ring;
  want.userdata = &audio;
  SDL_AudioSpec got{};
  // No changes allowed: SDL converts to whatever the device really runs at.
  audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (audio.device == 0) {
    std::fprintf(stderr, "%s: no sound: %s\n", program_name(), SDL_GetError());
    audio.open_failed = true;
    // close_window_audio returns early when there is no device, so the subsystem has to be
    // released here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL opens a device paused; the callback runs only from here on.
  SDL_PauseAudioDevice(audio.device, 0);
  return true;
}

void close_window_audio(WindowAudio& audio) {
  if (audio.device == 0) return;
  SDL_CloseAudioDevice(audio.device);
  audio.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
