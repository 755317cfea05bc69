#include "frontends/web_frontend.h"

#include <cstring>
#include <utility>

#include "frontends/local_ticks.h"
#include "frontends/window_keys.h"
#include "platform/scheduler.h"

// The page's side, in web/page_glue.js.
extern "C" {
void page_present(const uint8_t* rgba, int width, int height);
void page_retrace(double machine_us);
void page_machine_event(int kind, double machine_us, uint32_t value, const uint8_t* data,
                        uint32_t size);
int page_take_key();  // the next BIOS key code from the page, -1 when none
int page_restart_requested();
void page_sleep(double milliseconds);  // gives the browser its turn; a key ends it early
void page_program_end(int status);
void page_wait_restart();
// The BIOS code of a key pressed on the page: USB usage of its position and SDL's modifier
// bits. -1 when the press gives no key.
int page_key_code(int usage, int modifiers);
}

namespace {

constexpr int64_t WAIT_GRAIN_NS = 1'000'000;

WebFrontend& page_of(void* state) { return *static_cast<WebFrontend*>(state); }

double machine_us(MachineTime time) {
  return static_cast<double>(time) * 1e6 / static_cast<double>(PIT_INPUT_HZ);
}

void present(Machine& machine, WebFrontend& page) {
  // Captured into the page's spare state, so that a retrace that changed nothing allocates
  // nothing.
  ScreenState& now = page.next_state;
  capture_screen_state(machine, machine.retrace.begun, now);
  if (page.have_last && same_screen_state(now, page.last_state)) return;
  // Straight from the DAC indices through a table of the 256 colours as RGBA: one pass over the
  // picture, in the layout the canvas takes.
  render_screen_indexed(now, page.picture);
  uint8_t lookup[256][4];
  for (int i = 0; i < 256; ++i) {
    std::memcpy(lookup[i], &page.picture.palette[i * 3], 3);
    lookup[i][3] = 0xFF;
  }
  const size_t pixels = page.picture.indices.size();
  page.rgba.resize(pixels * 4);
  uint8_t* out = page.rgba.data();
  for (const uint8_t index : page.picture.indices) {
    std::memcpy(out, lookup[index], 4);
    out += 4;
  }
  page_present(page.rgba.data(), page.picture.width, page.picture.height);
  std::swap(page.last_state, page.next_state);
  page.have_last = true;
}

void on_retrace(Machine& machine, void* state) {
  present(machine, page_of(state));
  page_retrace(machine_us(machine.clock.now));
}

void poll_input(Machine& machine, void* state) {
  for (int code = page_take_key(); code >= 0; code = page_take_key()) {
    machine_push_key(machine, static_cast<uint16_t>(code));
  }
  if (page_restart_requested() != 0) {
    page_of(state).restart_requested = true;
    machine.quit_requested = true;
  }
}

// A sleep lasts until the next retrace begins, at least: the page sees the machine only at
// retraces, and a key ends a sleep at once, so the timer interrupts between two retraces run
// together when the page wakes, each at its own machine time. Waking for each of them (the
// show's timer runs faster than a kHz) cost the page about 220 turns a second, which the browser
// stretches to 4 ms each anyway. Sleeps end on whole milliseconds, as the window's do.
void wait_real(Machine& machine, void* state, int64_t wake_ns) {
  const int64_t retrace_ns = real_ns_of(machine, machine.retrace.next_start);
  if (retrace_ns > wake_ns) wake_ns = retrace_ns;
  int64_t now = host_now_ns(machine);
  if (wake_ns <= now) return;
  int64_t grains = (wake_ns - now + WAIT_GRAIN_NS - 1) / WAIT_GRAIN_NS;
  page_sleep(static_cast<double>(grains));
  poll_input(machine, state);
}

void on_event(Machine&, void*, const MachineEvent& event) {
  page_machine_event(static_cast<int>(event.kind), machine_us(event.time), event.value,
                     event.data, static_cast<uint32_t>(event.size));
}

void on_program_end(Machine& machine, void* state, int status) {
  // A run that the page's restart ended is no end of the show: the page is already waiting for
  // the next run, with its keyboard on.
  if (page_of(state).restart_requested) return;
  // The last words may have come after the last retrace.
  present(machine, page_of(state));
  page_program_end(status);
}

}  // namespace

Frontend web_frontend(WebFrontend& page) {
  Frontend frontend{};
  frontend.state = &page;
  frontend.on_retrace = on_retrace;
  frontend.poll_input = poll_input;
  frontend.wait_real = wait_real;
  frontend.on_event = on_event;
  frontend.on_program_end = on_program_end;
  return frontend;
}

void run_show_in_page(const ProgramSpec& program, const char* program_path) {
  for (;;) {
    MachineConfig config = default_machine_config();
    config.real_clock = true;
    config.program_path = program_path;
    // The BIOS reads the time of day when the machine is switched on.
    config.start_ticks = bios_ticks_now();
    Machine* machine = create_machine(config);
    WebFrontend page{};
    machine->frontend = web_frontend(page);
    char* argv[] = {machine->program_path.data(), nullptr};
    run_machine_program(*machine, program, 1, argv);
    destroy_machine(machine);
    if (!page.restart_requested) page_wait_restart();
  }
}

extern "C" int page_key_code(int usage, int modifiers) {
  BiosKey key = bios_key_for_sdl(static_cast<SDL_Scancode>(usage), static_cast<uint16_t>(modifiers));
  return key.valid ? key.code : -1;
}
