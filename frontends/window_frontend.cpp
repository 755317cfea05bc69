// The window's thread: SDL events in, the newest picture out, keys and the close handed to the
// machine's thread; after the program's end, the last picture held until a key or a close.
#include "frontends/window_frontend.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

#include "frontends/screenshot.h"
#include "frontends/window_keys.h"
#include "frontends/window_state.h"
#include "platform/program_path.h"

namespace {

// Works from shown_state alone, so it also serves to rebuild the picture after a lost texture or a
// blink change, when the mailbox holds nothing new.
void show_state(WindowFrontend& w) {
  render_screen_state(w.shown_state, w.picture);
  upload_picture(w.view, w.picture);
  w.have_picture = true;
  w.redraw = true;
}

void take_picture(WindowFrontend& w) {
  w.picture_event_pending = false;
  {
    std::lock_guard<std::mutex> hold(w.mailbox.lock);
    // The end of the program also comes through here, often after the last picture was already
    // taken; what is shown then stays.
    if (!w.mailbox.picture_fresh) return;
    // Swapped instead of copied, so the machine's thread is held up only briefly and gets the old
    // state's storage back. The slow rendering waits until the lock is released.
    std::swap(w.shown_state, w.mailbox.picture);
    w.mailbox.picture_fresh = false;
  }
  show_state(w);
}

void hand_key(WindowFrontend& w, uint16_t code) {
  {
    std::lock_guard<std::mutex> hold(w.mailbox.lock);
    w.mailbox.keys.push_back(code);
  }
  // Notified after the lock is released, so that the woken thread does not run straight into it.
  w.mailbox.machine_wake.notify_one();
}

void request_close(WindowFrontend& w) {
  {
    std::lock_guard<std::mutex> hold(w.mailbox.lock);
    w.mailbox.close_requested = true;
  }
  w.mailbox.machine_wake.notify_one();
}

void save_screenshot(WindowFrontend& w) {
  if (!w.have_picture) return;
  std::string name = free_screenshot_name(w.options.name);
  if (write_screenshot(w.picture, name)) {
    std::fprintf(stderr, "%s: screenshot %s\n", program_name(), name.c_str());
  } else {
    std::fprintf(stderr, "%s: cannot write the screenshot %s\n", program_name(), name.c_str());
  }
}

// Gives true when the window's work is done: a key after the program's end.
bool handle_key(WindowFrontend& w, const SDL_KeyboardEvent& key) {
  SDL_Scancode scancode = key.keysym.scancode;
  uint16_t modifiers = key.keysym.mod;
  switch (window_hot_key(scancode, modifiers)) {
    case WindowHotKey::TOGGLE_FULLSCREEN:
      // Holding Alt+Enter sends repeats; only the first press toggles, or the window would flip
      // back and forth.
      if (key.repeat == 0) toggle_fullscreen(w.view);
      w.redraw_all = true;
      return false;
    case WindowHotKey::SCREENSHOT:
      if (key.repeat == 0) save_screenshot(w);
      return false;
    case WindowHotKey::NONE:
      break;
  }
  BiosKey bios = bios_key_for_sdl(scancode, modifiers);
  if (!bios.valid) return false;
  // Only a new press ends the window: the repeats of a key still held down from the program's last
  // moments must not take the final picture away.
  if (w.program_ended) return key.repeat == 0;
  hand_key(w, bios.code);  // held keys repeat, as the keyboard's typematic does
  return false;
}

void handle_window_event(WindowFrontend& w, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      request_close(w);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
      w.redraw_all = true;
      break;
    default:
      break;
  }
}

// Gives true when the window's work is done.
bool handle_event(WindowFrontend& w, const SDL_Event& event) {
  if (event.type == w.event_type) {
    if (event.user.code == NEW_PICTURE) take_picture(w);
    if (event.user.code == SOUND_STARTED) open_window_audio(w.audio);
    // The end event picks up a picture that may not have been taken yet, and starts the clock that
    // blink_after_end counts from.
    if (event.user.code == PROGRAM_ENDED) {
      take_picture(w);
      w.end_ms = SDL_GetTicks64();
    }
    return false;
  }
  switch (event.type) {
    // Closing is only a request to the machine's thread. window_loop leaves once that thread has
    // been joined, so the event itself does not finish the work.
    case SDL_QUIT:
      request_close(w);
      return false;
    case SDL_KEYDOWN:
      return handle_key(w, event.key);
    case SDL_WINDOWEVENT:
      handle_window_event(w, event.window);
      return false;
    case SDL_RENDER_TARGETS_RESET:
      w.redraw_all = true;
      return false;
    // The device's textures are gone with it, so they are dropped and the picture is rendered and
    // uploaded again from shown_state.
    case SDL_RENDER_DEVICE_RESET:
      drop_window_textures(w.view);
      if (w.have_picture) show_state(w);
      return false;
    default:
      return false;
  }
}

bool closing(WindowFrontend& w) {
  std::lock_guard<std::mutex> hold(w.mailbox.lock);
  return w.mailbox.close_requested;
}

// After the end nothing refreshes the picture: the window keeps the cursor and blinking
// characters going at the machine's refresh rate itself. Gives the milliseconds to the next
// phase change.
int blink_after_end(WindowFrontend& w) {
  constexpr double REFRESH_HZ = 70.086;
  uint64_t end_refresh;
  {
    std::lock_guard<std::mutex> hold(w.mailbox.lock);
    end_refresh = w.mailbox.end_refresh;
  }
  double elapsed = static_cast<double>(SDL_GetTicks64() - static_cast<uint64_t>(w.end_ms)) / 1000.0;
  // Carries on the machine's own refresh count so that the blink does not jump at the end: with
  // end_refresh 1000, half a second later gives 1000 + 35 = 1035.
  uint64_t refresh = end_refresh + static_cast<uint64_t>(elapsed * REFRESH_HZ);
  ScreenState& s = w.shown_state;
  // Mode 0x13 is a graphics mode: it has neither a text cursor nor blinking characters.
  if (s.mode != 0x13) {
    uint8_t cursor_on = ((refresh / (CURSOR_BLINK_REFRESHES / 2)) % 2) == 0;
    uint8_t blink_on = ((refresh / (CHARACTER_BLINK_REFRESHES / 2)) % 2) == 0;
    if (cursor_on != s.cursor_on || blink_on != s.blink_on) {
      s.cursor_on = cursor_on;
      s.blink_on = blink_on;
      show_state(w);
    }
  }
  // Looks for the cursor's next change. Were half its period 8 refreshes, refresh 1035 would lead
  // to 1040; with end_refresh 1000 and 0.5 s elapsed that is 40 / 70.086 - 0.5 s, or 70.7 ms,
  // returned as 71. The added millisecond keeps the wait from ending just short of the change.
  uint64_t next = (refresh / (CURSOR_BLINK_REFRESHES / 2) + 1) * (CURSOR_BLINK_REFRESHES / 2);
  double wait = static_cast<double>(next - end_refresh) / REFRESH_HZ - elapsed;
  return static_cast<int>(wait * 1000.0) + 1;
}

// Sleeps without a timeout while the program runs, since each thing to do arrives as an event;
// after the end it wakes by itself for the blinking. Returns only with the machine's thread
// joined, which lets the caller read the status and free the shared state.
void window_loop(WindowFrontend& w, std::thread& machine_thread) {
  bool done = false;
  bool thread_ended = false;
  while (!done) {
    int timeout = -1;
    // program_ended can be seen before its event has been handled; until end_ms is set there is no
    // starting point for the blink.
    if (w.program_ended && w.end_ms != 0) timeout = blink_after_end(w);
    SDL_Event event;
    bool got = timeout < 0 ? SDL_WaitEvent(&event) == 1 : SDL_WaitEventTimeout(&event, timeout) == 1;
    // The queue is emptied before drawing, so a burst of events costs one redraw.
    while (got) {
      if (handle_event(w, event)) done = true;
      got = SDL_PollEvent(&event) == 1;
    }
    if (w.redraw || w.redraw_all) {
      draw_window_view(w.view, w.redraw_all);
      w.redraw = false;
      w.redraw_all = false;
    }
    if (w.program_ended && !thread_ended) {
      machine_thread.join();
      thread_ended = true;
    }
    // With hold_final_screen set the window stays for a key or a close; a close requested during
    // the run also takes effect here, after the join.
    if (thread_ended && (closing(w) || !w.options.hold_final_screen)) done = true;
  }
  if (!thread_ended) machine_thread.join();
}

void run_machine_thread(WindowFrontend& w, Machine& machine, const ProgramSpec& program, int argc,
                        char** argv, int* status) {
  // The screen as the machine was switched on, without waiting for the first retrace.
  publish_picture(machine, w, true);
  *status = run_machine_program(machine, program, argc, argv);
  // Set before the event is posted: the loop may be asleep with no timeout, and the event that
  // wakes it must find the flag already up.
  w.program_ended = true;
  post_window_event(w, PROGRAM_ENDED);
}

}  // namespace

int run_in_window(Machine& machine, const ProgramSpec& program, int argc, char** argv,
                  const LaunchOptions& options) {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  WindowFrontend* w = new WindowFrontend();
  w->options = options;
  if (!open_window_view(w->view, options.title)) {
    delete w;
    return -1;
  }
  // The event type has to be known before the machine's thread starts, because that thread posts
  // events of this type.
  w->event_type = SDL_RegisterEvents(1);
  machine.frontend = window_machine_hooks(*w);
  int status = 0;
  std::thread machine_thread(run_machine_thread, std::ref(*w), std::ref(machine), program, argc, argv,
                             &status);
  window_loop(*w, machine_thread);
  // The hooks refer to w, so they are taken off the machine before w is deleted. The audio device
  // goes first too, as its callback holds a pointer into w.
  machine.frontend = Frontend{};
  close_window_audio(w->audio);
  close_window_view(w->view);
  delete w;
  SDL_Quit();
  return status;
}
