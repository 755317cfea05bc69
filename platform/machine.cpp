#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/program_globals.h"
#include "platform/program_path.h"
#include "platform/real_time.h"

Machine* g_current_machine = nullptr;

MachineConfig default_machine_config() {
  MachineConfig config{};
  config.real_clock = false;
  config.host_clock = steady_host_clock();
  // 09:00:00 in the morning, far from midnight.
  config.start_ticks = 9u * 65543u;
  config.memory_bytes = 0;
  config.refuses_mode_13h = false;
  config.sound_base = SOUND_BLASTER_DEFAULT_BASE;
  return config;
}

namespace {

// The devices, once. Building a machine walks the rows' installs in this order, which is the
// order of the bus and of the schedule: at equal times a retrace begins before the timer's
// interrupt, and a key script, attached after the devices, comes after both. A reset walks the
// same rows: the CPU's vectors are cleared before the BIOS fills its own, and the power-on screen
// is drawn last, on the adapter and DAC already reset.
constexpr MachineDevice MACHINE_DEVICES[] = {
    {"scheduler", nullptr, clock_reset},
    {"interrupts", nullptr, cpu_reset},
    {"vga", [](Machine& m, const MachineConfig& c) { vga_install(m, c.refuses_mode_13h); },
     vga_reset},
    {"vga_dac", [](Machine& m, const MachineConfig&) { vga_dac_install(m); }, vga_dac_reset},
    {"vga_status", [](Machine& m, const MachineConfig&) { vga_status_install(m); },
     vga_status_reset},
    {"pit_8253", [](Machine& m, const MachineConfig&) { pit_install(m); }, pit_reset},
    {"pic_8259", [](Machine& m, const MachineConfig&) { pic_install(m); }, pic_reset},
    {"keyboard", nullptr, keyboard_reset},
    {"sound_blaster",
     [](Machine& m, const MachineConfig& c) { sound_blaster_install(m, c.sound_base); },
     sound_blaster_reset},
    {"bios_time", [](Machine& m, const MachineConfig& c) { bios_time_install(m, c.start_ticks); },
     bios_time_reset},
    {"dos_console", nullptr, dos_console_reset},
    {"dos_files", nullptr, dos_files_reset},
    {"dos_memory",
     [](Machine& m, const MachineConfig& c) { dos_memory_install(m, c.memory_bytes); },
     dos_memory_reset},
    {"dos_clock", nullptr, dos_clock_reset},
    {"dos_errors", nullptr, dos_error_reset},
    {"bios_video", nullptr, bios_video_power_on},
};

}  // namespace

std::span<const MachineDevice> machine_devices() { return MACHINE_DEVICES; }

Machine* create_machine(const MachineConfig& config) {
  Machine* machine = new Machine();
  machine->clock.real = config.real_clock;
  machine->clock.host = config.host_clock.now_ns != nullptr ? config.host_clock : steady_host_clock();
  machine->program_path = config.program_path.empty() ? running_program_path() : config.program_path;
  for (const MachineDevice& device : MACHINE_DEVICES) {
    if (device.install != nullptr) device.install(*machine, config);
  }
  reset_machine(*machine);
  return machine;
}

void reset_machine(Machine& machine) {
  machine.ended = false;
  machine.exit_status = 0;
  machine.quit_requested = false;
  for (const MachineDevice& device : MACHINE_DEVICES) device.reset(machine);
}

void destroy_machine(Machine* machine) {
  if (machine == nullptr) return;
  if (g_current_machine == machine) g_current_machine = nullptr;
  dos_files_close_all(*machine);
  dos_memory_release_all(*machine);
  delete machine;
}

Machine* make_machine_current(Machine* machine) {
  Machine* previous = g_current_machine;
  g_current_machine = machine;
  return previous;
}

void no_current_machine() {
  std::fprintf(stderr, "%s: no machine is current\n", program_name());
  std::abort();
}

void machine_emit(Machine& machine, MachineEventKind kind, uint32_t value, const uint8_t* data,
                  size_t size) {
  if (machine.frontend.on_event == nullptr) return;
  MachineEvent event{kind, machine.clock.now, value, data, size};
  machine.frontend.on_event(machine, machine.frontend.state, event);
}

int run_machine_program(Machine& machine, const ProgramSpec& program, int argc, char** argv) {
  Machine* previous = make_machine_current(&machine);
  machine.program = program;
  // As DOS loads the program afresh: its globals start from their initial values.
  reset_program_globals();
  // DOS hands the program its own full path as argv[0]; the rest is passed on.
  char* program_argv[64];
  int count = argc < 1 ? 1 : (argc > 63 ? 63 : argc);
  program_argv[0] = machine.program_path.data();
  for (int i = 1; i < count; ++i) program_argv[i] = argv[i];
  program_argv[count] = nullptr;

  jmp_buf exit_jump;
  machine.exit_jump = &exit_jump;
  machine.running = true;
  machine.host_out_of_memory = false;
  dos_clock_start(machine);
  if (setjmp(exit_jump) == 0) {
    // The edge of the program's run: a host allocation that fails anywhere below (a front-end
    // serviced at a port access, a recorder's buffer) ends the run here, and the teardown below
    // still gives the terminal back and closes the files.
    try {
      int status = program.entry(count, program_argv);
      machine.exit_status = status & 0xFF;
      machine_emit(machine, MachineEventKind::EXIT, static_cast<uint32_t>(machine.exit_status),
                   nullptr, 0);
    } catch (const std::bad_alloc&) {
      machine.host_out_of_memory = true;
      machine.exit_status = 1;
    }
  }
  machine.exit_jump = nullptr;
  machine.running = false;
  machine.program = ProgramSpec{};
  dos_files_close_all(machine);
  dos_memory_release_all(machine);
  machine.ended = true;
  if (machine.frontend.on_program_end != nullptr) {
    try {
      machine.frontend.on_program_end(machine, machine.frontend.state, machine.exit_status);
    } catch (const std::bad_alloc&) {
      machine.host_out_of_memory = true;
      machine.exit_status = 1;
    }
  }
  make_machine_current(previous);
  return machine.exit_status;
}

void machine_halt(Machine& machine, int status) {
  machine.exit_status = status & 0xFF;
  machine_emit(machine, MachineEventKind::EXIT, static_cast<uint32_t>(machine.exit_status), nullptr,
               0);
  if (machine.exit_jump == nullptr) {
    std::fprintf(stderr, "%s: the program ended with status %d outside a run\n", program_name(),
                 status);
    std::exit(status);
  }
  // Every frame between run_machine_program and here holds only trivially destructible state.
  std::longjmp(*machine.exit_jump, 1);
}
