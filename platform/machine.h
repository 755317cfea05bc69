#pragma once
// The virtual PC: one record that holds every device's state record, each declared in the
// device's own header beside its code. The program reaches it through the free functions of
// ports.h, bios.h and dos.h, which act on the one current machine.
//
// Building a machine installs each device once (its ports on the bus, its timed sources in the
// schedule) and then resets it to its power-on values; a reset later never installs again. The
// devices are listed once, as rows of machine_devices(): a new device is its member here and
// one row there.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/pc.h"
#include "platform/bios_time.h"
#include "platform/bios_video.h"
#include "platform/dos_clock.h"
#include "platform/dos_console.h"
#include "platform/dos_errors.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/frontend.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/machine_time.h"
#include "platform/pic_8259.h"
#include "platform/pit_8253.h"
#include "platform/port_bus.h"
#include "platform/scheduler.h"
#include "platform/sound_blaster.h"
#include "platform/vga.h"
#include "platform/vga_dac.h"
#include "platform/vga_status.h"

using ProgramEntry = int (*)(int argc, char** argv);

// What a program is started with besides its command line. A DOS program had only its entry;
// here the machine's owner may also hand it a record of the owner's (where a tool's program
// leaves its outcome) and the file offset of the animation, for a program that runs as the image
// of another executable. The program reaches both through program_context.h, for its run only.
struct ProgramSpec {
  ProgramEntry entry;
  void* context;              // the owner's record; null when it has none
  uint32_t animation_offset;  // where the animation begins in the program file; 0 = the image's own slot
};

struct Machine {
  ClockState clock;
  Schedule schedule;
  PortBus bus;
  CpuState cpu;
  Pic8259 pic;
  Pit8253 pit;
  VgaState vga;
  VgaDac dac;
  VgaRetrace retrace;
  KeyboardState keyboard;
  BiosTime bios_time;
  DosConsole dos_console;
  DosFiles dos_files;
  DosMemory dos_memory;
  DosClock dos_clock;
  DosError dos_error;
  SoundBlaster sound;
  Frontend frontend;
  KeyTypist typist;  // a key script attached to the machine, if any
  std::string program_path;
  ProgramSpec program;  // the program of the run in progress; empty between runs
  bool running;
  bool ended;
  int exit_status;
  bool quit_requested;  // the front-end asked to end the program at the next service point
  bool host_out_of_memory;  // the run ended because the host refused memory (exit status 1)
  jmp_buf* exit_jump;
};

struct MachineConfig {
  bool real_clock;
  HostClock host_clock;   // what a real clock follows: the host's steady clock
  uint32_t start_ticks;   // BIOS tick count at power on
  uint64_t memory_bytes;  // what DOS can hand out; 0 = 640 KiB
  bool refuses_mode_13h;
  uint16_t sound_base;  // Sound Blaster base port; 0 = no card
  std::string program_path;
};

MachineConfig default_machine_config();

// One device of the machine: what building the machine does for it once, and what every reset
// does. The rows come in the order both are done.
struct MachineDevice {
  const char* name;  // its file's name
  void (*install)(Machine& machine, const MachineConfig& config);  // null: nothing to install
  void (*reset)(Machine& machine);                                 // back to its power-on values
};
std::span<const MachineDevice> machine_devices();

// Builds a powered-on machine in text mode 03h with a DOS prompt on the screen. Never null.
Machine* create_machine(const MachineConfig& config);
void destroy_machine(Machine* machine);
// Back to power on: every device's power-on values, machine time 0, the DOS prompt on the
// screen. The devices stay installed; the front-end and a key script stay attached.
void reset_machine(Machine& machine);

// The machine that ports.h, bios.h and dos.h act on. Returns the previous one.
Machine* make_machine_current(Machine* machine);
// Every port access and BIOS call starts here, so it and the service points below are inline:
// where nothing is due, an access costs a few instructions beyond the device's own work.
extern Machine* g_current_machine;
[[noreturn]] void no_current_machine();
inline Machine& current_machine() {
  if (g_current_machine == nullptr) [[unlikely]] no_current_machine();
  return *g_current_machine;
}

// A service point: due events, a request the 8259 holds (taken or not, machine_service_due
// decides), or the front-end's request to end.
inline void machine_service(Machine& machine) {
  if (machine.clock.now >= machine.schedule.next_due || machine.pic.irq0_pending ||
      machine.quit_requested) [[unlikely]] {
    machine_service_due(machine);
  }
}
inline void machine_charge(Machine& machine, MachineTime clocks) {
  machine.clock.now += clocks;
  machine_service(machine);
}

// Runs a program on the machine until it returns or exits; gives its exit status. The program's
// argv[0] is the machine's program path, as DOS passes it; its context and animation offset are
// those of `program` until it ends, and the next run sees only its own. When the host refuses
// memory on the way (the machine or its front-end, never the program's DOS memory), the run ends
// there with status 1 and host_out_of_memory set, and the caller says so.
int run_machine_program(Machine& machine, const ProgramSpec& program, int argc, char** argv);
[[noreturn]] void machine_halt(Machine& machine, int status);

void machine_emit(Machine& machine, MachineEventKind kind, uint32_t value, const uint8_t* data,
                  size_t size);
