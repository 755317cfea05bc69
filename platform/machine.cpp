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

// Each device claims its ports and adds its timed sources, once. The order is the order of the
// bus and of the schedule: at equal times a retrace begins before the timer's interrupt, and a
// key script, attached after the devices, comes after both.
void install_devices(Machine& machine, const MachineConfig& config) {
  vga_install(machine, config.refuses_mode_13h);
  vga_dac_install(machine);
  vga_status_install(machine);
  pit_install(machine);
  pic_install(machine);
  sound_blaster_install(machine, config.sound_base);
  bios_time_install(machine, config.start_ticks);
  dos_memory_install(machine, config.memory_bytes);
}

}  // namespace

Machine* create_machine(const MachineConfig& config) {
  Machine* machine = new Machine();
  machine->clock.real = config.real_clock;
  machine->clock.host = config.host_clock.now_ns != nullptr ? config.host_clock : steady_host_clock();
  machine->program_path = config.program_path.empty() ? running_program_path() : config.program_path;
  install_devices(*machine, config);
  reset_machine(*machine);
  return machine;
}

void reset_machine(Machine& machine) {
  clock_reset(machine);
  cpu_reset(machine);  // before the BIOS fills its vectors
  pic_reset(machine);
  pit_reset(machine);
  vga_reset(machine);
  vga_dac_reset(machine);
  vga_status_reset(machine);
  keyboard_reset(machine);
  bios_time_reset(machine);
  dos_console_reset(machine);
  dos_files_reset(machine);
  dos_memory_reset(machine);
  dos_clock_reset(machine);
  dos_error_reset(machine);
  sound_blaster_reset(machine);
  machine.ended = false;
  machine.exit_status = 0;
  machine.quit_requested = false;
  bios_video_power_on(machine);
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
