#pragma once
// A test machine with a tap on its port bus and on the Sound Blaster's output: every port access
// (with the interrupt flag, the handler depth and the player's `done` at that moment) and every
// byte the DSP put on its DAC. The player's state starts from its initial values.
#include <functional>
#include <vector>

#include "platform/machine.h"
#include "tests/support/machine_fixture.h"

struct PortAccess {
  MachineTime time;
  uint16_t port;
  uint8_t value;
  bool write;
  bool interrupts_enabled;
  int handler_depth;
  int32_t done;
};

struct DacSample {
  MachineTime time;
  uint8_t value;
  bool speaker_on;
  uint32_t position;
  int32_t done;
};

// Only one at a time: the tap's hooks find it through a pointer of this file.
struct SoundBench {
  explicit SoundBench(const MachineConfig& config = default_machine_config());
  ~SoundBench();
  SoundBench(const SoundBench&) = delete;
  SoundBench& operator=(const SoundBench&) = delete;

  ScopedTestMachine machine;
  PortHandler originals[PORT_HANDLER_SLOTS];
  int original_count;
  std::vector<PortAccess> ports;
  std::vector<DacSample> samples;
};

MachineConfig config_with_card(uint16_t base);
// Runs `body` as the machine's program; gives the exit status.
int run_on_machine(SoundBench& bench, const std::function<void()>& body);
// Lets machine time pass, with interrupts taken as they come.
void let_time_pass(SoundBench& bench, MachineTime clocks);
std::vector<PortAccess> writes_to(const SoundBench& bench, uint16_t port, size_t from = 0);
size_t count_reads(const SoundBench& bench, uint16_t port, size_t from = 0);
