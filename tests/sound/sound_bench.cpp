/*
 * Puts taps between a test machine's port bus and its devices: the constructor keeps a copy of
 * each handler and writes tap_read and tap_write over its hooks, and these find the copy by port,
 * call it and log the access. The hooks are plain functions, so they reach the bench through
 * g_bench, and run_body reaches the test's closure through g_body.
 */
#include "tests/sound/sound_bench.h"

#include "sound/sample_player.h"

namespace {

SoundBench* g_bench = nullptr;
const std::function<void()>* g_body = nullptr;

// The first copy in bus order wins. Both hooks of a slot now hold taps, so a device without a hook
// for this direction must be passed over here, or the tap would call a null pointer.
const PortHandler* original_for(uint16_t port, bool write) {
  for (int i = 0; i < g_bench->original_count; ++i) {
    const PortHandler& h = g_bench->originals[i];
    bool has = write ? h.write != nullptr : h.read != nullptr;
    if (port >= h.first && port <= h.last && has) return &h;
  }
  return nullptr;
}

void log_access(Machine& machine, uint16_t port, uint8_t value, bool write) {
  g_bench->ports.push_back({machine.clock.now, port, value, write, machine.cpu.interrupts_enabled,
                            machine.cpu.handler_depth, sample_player.done});
}

uint8_t tap_read(Machine& machine, uint16_t port) {
  const PortHandler* h = original_for(port, false);
  uint8_t value = h != nullptr ? h->read(machine, port) : 0xFF;
  log_access(machine, port, value, false);
  return value;
}

void tap_write(Machine& machine, uint16_t port, uint8_t value) {
  // Logged before the device acts, so that accesses the write sets off come behind it in the log;
  // a read is logged after, when its value is known.
  log_access(machine, port, value, true);
  const PortHandler* h = original_for(port, true);
  if (h != nullptr) h->write(machine, port, value);
}

void tap_sample(Machine&, void*, MachineTime time, uint8_t value, bool speaker_on) {
  g_bench->samples.push_back({time, value, speaker_on, sample_player.position, sample_player.done});
}

int run_body(int, char**) {
  (*g_body)();
  return 0;
}

}  // namespace

SoundBench::SoundBench(const MachineConfig& config) : machine(config), original_count(0) {
  g_bench = this;
  PortBus& bus = machine->bus;
  // The catch-all is installed after this loop: copied into originals, its tap would find itself
  // for a port without a device and call itself without end.
  for (int i = 0; i < bus.count; ++i) {
    originals[original_count++] = bus.handlers[i];
    bus.handlers[i].read = tap_read;
    bus.handlers[i].write = tap_write;
  }
  // Behind every device: sees what no device answers (reads give FFh, as unmapped ports do).
  install_port_handler(*machine, {0x0000, 0xFFFF, tap_read, tap_write});
  machine->frontend.on_sound_sample = tap_sample;
}

SoundBench::~SoundBench() { g_bench = nullptr; }

MachineConfig config_with_card(uint16_t base) {
  MachineConfig config = default_machine_config();
  config.sound_base = base;
  return config;
}

int run_on_machine(SoundBench& bench, const std::function<void()>& body) {
  g_body = &body;
  char name[] = "SOUNDTST.EXE";
  char* argv[] = {name, nullptr};
  int status = run_machine_program(*bench.machine, {run_body}, 1, argv);
  g_body = nullptr;
  return status;
}

void let_time_pass(SoundBench& bench, MachineTime clocks) {
  Machine& machine = *bench.machine;
  machine_wait_until(machine, machine_now(machine) + clocks);
}

// `from` is an index into the whole log, reads and writes together: ports.size() taken before a
// step picks out that step.
std::vector<PortAccess> writes_to(const SoundBench& bench, uint16_t port, size_t from) {
  std::vector<PortAccess> out;
  for (size_t i = from; i < bench.ports.size(); ++i) {
    if (bench.ports[i].write && bench.ports[i].port == port) out.push_back(bench.ports[i]);
  }
  return out;
}

size_t count_reads(const SoundBench& bench, uint16_t port, size_t from) {
  size_t n = 0;
  for (size_t i = from; i < bench.ports.size(); ++i) {
    if (!bench.ports[i].write && bench.ports[i].port == port) n++;
  }
  return n;
}
