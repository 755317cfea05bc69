#pragma once
// The virtual PC: one record with the state of every device. The program reaches it through the
// free functions of ports.h, bios.h and dos.h, which act on the one current machine.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/pc.h"
#include "platform/frontend.h"
#include "platform/machine_time.h"
#include "platform/sound_blaster.h"

using InterruptHandler = void (*)();
using ProgramEntry = int (*)(int argc, char** argv);

constexpr size_t VIDEO_MEMORY_BYTES = 128 * 1024;  // A000:0000 .. BFFF:FFFF
constexpr size_t TEXT_MEMORY_OFFSET = 0x18000;     // B800:0000 inside video memory
constexpr int KEY_BUFFER_SLOTS = 16;  // the BIOS ring keeps one slot free: 15 keys
constexpr int DOS_HANDLES = 20;
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
constexpr int BREAK_EXIT_STATUS = 130;
constexpr int NO_KEY_EXIT_STATUS = 3;

struct VgaState {
  uint8_t mode;
  bool refuses_mode_13h;  // fault injection: an adapter without mode 13h
  uint8_t dac[768];
  uint8_t dac_write_index;
  uint8_t dac_write_component;
  uint8_t dac_read_index;
  uint8_t dac_read_component;
  bool dac_reading;  // the last index written was the read index (3C7h), not the write index
  uint16_t dac_run_entries;  // entries written in a row from entry 0 since the index was set
  uint8_t attribute_palette[16];
  uint8_t cursor_row;
  uint8_t cursor_column;
  uint8_t memory[VIDEO_MEMORY_BYTES];
};

struct PitChannel {
  uint8_t mode;             // 0..5
  uint8_t access;           // 1 low byte, 2 high byte, 3 low then high
  uint32_t divisor;         // 1..65536
  MachineTime count_start;  // when the count was last loaded
  bool write_high_next;
  uint8_t pending_low;
  bool latched;
  uint16_t latch_value;
  bool read_high_next;
  int last_high_read;  // high byte of the previous latched read, -1 when none
  MachineTime next_interrupt;  // when the output next raises IRQ 0
};

struct PicState {
  bool irq0_pending;     // request register (IRR) bit 0
  bool irq0_in_service;  // in-service register (ISR) bit 0
  bool read_isr;         // what port 20h reads, as the last OCW3 chose: ISR, or else IRR
  uint8_t mask;          // port 21h
};

struct CpuState {
  bool interrupts_enabled;
  int handler_depth;
  InterruptHandler vectors[256];
};

struct KeyboardState {
  uint16_t ring[KEY_BUFFER_SLOTS];
  int head;  // next key to take
  int tail;  // next free slot
};

struct BiosTime {
  uint32_t tick_count;  // ticks since midnight
  uint8_t midnight;     // set when the count passed midnight, cleared by INT 1Ah 00h
  uint32_t days;        // midnights passed since power on, for the DOS date
};

struct DosFile {
  bool open;
  int fd;
};

struct AnsiState {
  int phase;  // 0 plain, 1 after ESC, 2 inside ESC [
  int params[8];
  int param_count;
  int sgr_attribute;  // -1 while no colour was selected: characters keep the cell's attribute
};

struct DosState {
  AnsiState ansi;
  DosFile files[DOS_HANDLES];
  int error_number;
  char error_text[96];
  int pending_scan;  // second byte of an extended key for function 08h, -1 when none
  int32_t clock_start_ms;
  int32_t clock_last_ms;
  uint64_t memory_limit;
  uint64_t memory_used;
  void* blocks;  // the blocks handed out and not yet released, newest first
  uint32_t allocations;      // allocations made so far (far heap and large blocks)
  uint32_t fail_allocation;  // 1-based number of the allocation that fails; 0 = none
  uint32_t reads;            // read requests made so far
  uint32_t fail_read;        // 1-based number of the read request that fails; 0 = none
  MachineTime last_empty_poll;  // machine time of the last key poll that found nothing
  bool polled_empty;
};

struct ScriptedKey {
  bool at_prompt;  // delivered at the program's next wait for a key
  MachineTime time;
  uint16_t code;
};

constexpr int KEY_SCRIPT_SLOTS = 64;

struct KeyScript {
  ScriptedKey keys[KEY_SCRIPT_SLOTS];
  int count;
  int next;
};

struct PortHandler {
  uint16_t first;
  uint16_t last;
  uint8_t (*read)(Machine& machine, uint16_t port);
  void (*write)(Machine& machine, uint16_t port, uint8_t value);
};

constexpr int PORT_HANDLER_SLOTS = 16;

struct PortBus {
  PortHandler handlers[PORT_HANDLER_SLOTS];
  int count;
};

struct ClockState {
  bool real;
  MachineTime now;
  int64_t real_start_ns;
};

struct Machine {
  ClockState clock;
  uint64_t next_retrace;  // number of the next retrace to begin
  MachineTime next_retrace_start;  // when it begins
  MachineTime last_retrace_start;  // when the one before it began
  uint64_t retraces;      // retraces that have begun
  uint8_t last_status_read;  // the previous value read from port 3DAh
  PortBus bus;
  VgaState vga;
  PitChannel pit;
  PicState pic;
  CpuState cpu;
  KeyboardState keyboard;
  BiosTime bios_time;
  DosState dos;
  SoundBlaster sound;
  KeyScript script;
  Frontend frontend;
  std::string program_path;
  bool running;
  bool ended;
  int exit_status;
  bool quit_requested;  // the front-end asked to end the program at the next service point
  bool host_out_of_memory;  // the run ended because the host refused memory (exit status 1)
  jmp_buf* exit_jump;
};

struct MachineConfig {
  bool real_clock;
  uint32_t start_ticks;   // BIOS tick count at power on
  uint64_t memory_bytes;  // what DOS can hand out; 0 = 640 KiB
  bool refuses_mode_13h;
  uint16_t sound_base;  // Sound Blaster base port; 0 = no card
  std::string program_path;
};

MachineConfig default_machine_config();
// Builds a powered-on machine in text mode 03h with a DOS prompt on the screen. Never null.
Machine* create_machine(const MachineConfig& config);
void destroy_machine(Machine* machine);

// The machine that ports.h, bios.h and dos.h act on. Returns the previous one.
Machine* make_machine_current(Machine* machine);
Machine& current_machine();

// Runs a program on the machine until it returns or exits; gives its exit status. The program's
// argv[0] is the machine's program path, as DOS passes it. When the host refuses memory on the
// way (the machine or its front-end, never the program's DOS memory), the run ends there with
// status 1 and host_out_of_memory set, and the caller says so.
int run_machine_program(Machine& machine, ProgramEntry entry, int argc, char** argv);
[[noreturn]] void machine_halt(Machine& machine, int status);

// Service points: charge the cost of the program's own work, deliver due events and interrupts.
void machine_charge(Machine& machine, MachineTime clocks);
void machine_service(Machine& machine);
// Waits until machine time reaches `target`: sleeps on a real clock, jumps on a virtual one.
void machine_wait_until(Machine& machine, MachineTime target);
MachineTime machine_now(const Machine& machine);
void machine_emit(Machine& machine, MachineEventKind kind, uint32_t value, const uint8_t* data,
                  size_t size);

// Device models put their ports on the bus when the machine is built.
void install_port_handler(Machine& machine, const PortHandler& handler);

// Keys into the BIOS buffer, as the keyboard interrupt puts them. False when it is full.
bool machine_push_key(Machine& machine, uint16_t code);
void machine_add_scripted_key(Machine& machine, const ScriptedKey& key);
