// The window front-end's hooks, called on the machine's thread: pictures out at each retrace,
// keys and the close in at service points and during real-clock waits, sound samples to the
// audio ring.
#include <chrono>
#include <utility>

#include "frontends/final_screen.h"
#include "frontends/window_state.h"
#include "platform/real_time.h"

namespace {

constexpr int64_t WAIT_GRAIN_NS = 1'000'000;
constexpr int64_t SOUND_HOLD_NS = 500'000'000;

WindowFrontend& frontend_of(void* state) { return *static_cast<WindowFrontend*>(state); }

// Under the mailbox lock.
void take_input(Machine& machine, WindowFrontend& w) {
  for (uint16_t code : w.mailbox.keys) machine_push_key(machine, code);
  w.mailbox.keys.clear();
  if (w.mailbox.close_requested) machine.quit_requested = true;
}

void on_retrace(Machine& machine, void* state) { publish_picture(machine, frontend_of(state), false); }

void poll_input(Machine& machine, void* state) {
  WindowFrontend& w = frontend_of(state);
  std::lock_guard<std::mutex> hold(w.mailbox.lock);
  take_input(machine, w);
}

// Sleeps end on whole milliseconds, as the plain run's do, while no sound plays: the program's
// tight polls of the clock and the keyboard would otherwise wake the machine several thousand
// times a second. While the card plays, every timer interrupt needs its own moment.
int64_t wake_time(const WindowFrontend& w, int64_t wake_ns) {
  int64_t now = steady_now_ns();
  if (now - w.last_sound_ns < SOUND_HOLD_NS || wake_ns <= now) return wake_ns;
  return now + (wake_ns - now + WAIT_GRAIN_NS - 1) / WAIT_GRAIN_NS * WAIT_GRAIN_NS;
}

void wait_real(Machine& machine, void* state, int64_t wake_ns) {
  WindowFrontend& w = frontend_of(state);
  wake_ns = wake_time(w, wake_ns);
  std::unique_lock<std::mutex> hold(w.mailbox.lock);
  auto wake = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(wake_ns));
  w.mailbox.machine_wake.wait_until(hold, wake, [&w] {
    return !w.mailbox.keys.empty() || w.mailbox.close_requested;
  });
  take_input(machine, w);
}

void on_sound_sample(Machine&, void* state, MachineTime time, uint8_t sample, bool speaker_on) {
  WindowFrontend& w = frontend_of(state);
  w.last_sound_ns = steady_now_ns();
  feed_window_audio(w.audio, time, speaker_on ? sample : 128);
  if (!w.sound_event_sent.exchange(true)) post_window_event(w, SOUND_STARTED);
}

void on_program_end(Machine& machine, void* state, int) {
  WindowFrontend& w = frontend_of(state);
  // The last words may have come after the last retrace.
  publish_picture(machine, w, true);
  bool closed;
  {
    std::lock_guard<std::mutex> hold(w.mailbox.lock);
    closed = w.mailbox.close_requested;
    w.mailbox.end_refresh = machine.retrace.begun;
  }
  // Closing the window leaves the terminal alone.
  if (!closed && w.options.print_final_screen) print_final_screen(machine);
}

}  // namespace

Frontend window_machine_hooks(WindowFrontend& w) {
  Frontend frontend{};
  frontend.state = &w;
  frontend.on_retrace = on_retrace;
  frontend.poll_input = poll_input;
  frontend.wait_real = wait_real;
  frontend.on_sound_sample = on_sound_sample;
  frontend.on_program_end = on_program_end;
  return frontend;
}

void post_window_event(WindowFrontend& w, WindowEventCode code) {
  SDL_Event event{};
  event.type = w.event_type;
  event.user.code = code;
  SDL_PushEvent(&event);
}

void publish_picture(Machine& machine, WindowFrontend& w, bool force) {
  capture_screen_state(machine, machine.retrace.begun, w.scratch);
  if (!force && w.have_sent && same_screen_state(w.scratch, w.sent)) return;
  {
    std::lock_guard<std::mutex> hold(w.mailbox.lock);
    w.mailbox.picture = w.scratch;
    w.mailbox.picture_fresh = true;
  }
  std::swap(w.sent, w.scratch);
  w.have_sent = true;
  if (!w.picture_event_pending.exchange(true)) post_window_event(w, NEW_PICTURE);
}
