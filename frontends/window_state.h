#pragma once
// What the window's two threads share: the machine's thread runs the program and hands over
// pictures; the window's thread shows them and hands over keys and the close.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "frontends/launch_options.h"
#include "frontends/window_audio.h"
#include "frontends/window_view.h"
#include "platform/machine.h"
#include "platform/vga_render.h"

// The window's own SDL event, `user.code` saying what happened on the machine's thread.
enum WindowEventCode : Sint32 { NEW_PICTURE = 1, PROGRAM_ENDED = 2, SOUND_STARTED = 3 };

// Between the two threads, under `lock`.
struct WindowMailbox {
  std::mutex lock;
  std::condition_variable machine_wake;
  std::vector<uint16_t> keys;
  bool close_requested;
  ScreenState picture;
  bool picture_fresh;
  uint64_t end_refresh;  // the refresh number at the end, for the blink phases after it
};

struct WindowFrontend {
  LaunchOptions options;
  Uint32 event_type;
  WindowMailbox mailbox;
  std::atomic<bool> picture_event_pending;
  std::atomic<bool> sound_event_sent;
  std::atomic<bool> program_ended;
  // The machine's thread only.
  ScreenState sent;
  ScreenState scratch;
  bool have_sent;
  int64_t last_sound_ns;
  // The window's thread only.
  WindowView view;
  ScreenState shown_state;
  ScreenPicture picture;
  bool have_picture;
  bool redraw;      // a new picture
  bool redraw_all;  // the window changed or was uncovered
  int64_t end_ms;
  WindowAudio audio;  // fed by the machine's thread, opened and closed by the window's
};

// Tells the window's thread (SDL's queue may be posted to from any thread).
void post_window_event(WindowFrontend& w, WindowEventCode code);

// The machine's side: the hooks the machine calls on its thread.
Frontend window_machine_hooks(WindowFrontend& w);
// The screen now, to the window's thread; unchanged pictures only with `force`.
void publish_picture(Machine& machine, WindowFrontend& w, bool force);
