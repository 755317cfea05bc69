// The 8253's channel 0: its count at any machine time, the command and data ports, and the
// period that raises IRQ 0.
#include "platform/pit_8253.h"

#include "base/pc.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

// How far the count is into its period at `t`. Inside the period that ends at the next
// interrupt that is a subtraction, and the latches of a polling program fall there; elsewhere
// the period's length divides.
uint64_t elapsed_at(const Pit8253& pit, MachineTime t) {
  const MachineTime period_start = pit.next_interrupt - pit.divisor;
  if (t >= period_start && t < pit.next_interrupt) return t - period_start;
  return (t - pit.count_start) % pit.divisor;
}

uint32_t count_at(const Pit8253& pit, MachineTime t) {
  uint64_t elapsed = elapsed_at(pit, t);
  if (pit.mode == 3) {
    uint32_t half = pit.divisor / 2 == 0 ? 1 : pit.divisor / 2;
    return pit.divisor - 2 * static_cast<uint32_t>(elapsed % half);
  }
  return pit.divisor - static_cast<uint32_t>(elapsed);
}

uint8_t high_byte(uint32_t count) { return static_cast<uint8_t>((count >> 8) & 0xFF); }

// The first moment after `t` at which the count's high byte differs from its value at `t`.
MachineTime next_high_byte_change(const Pit8253& pit, MachineTime t) {
  uint8_t high = high_byte(count_at(pit, t));
  MachineTime probe = t;
  for (int i = 0; i < 8; ++i) {
    uint32_t count = count_at(pit, probe);
    if (probe != t && high_byte(count) != high) return probe;
    uint32_t step = (count & 0xFF) + 1;
    if (pit.mode == 3) step = (count & 0xFF) / 2 + 1;
    probe += step;
  }
  return probe;
}

void latch(Machine& machine) {
  Pit8253& pit = machine.pit;
  if (pit.last_high_read >= 0 && high_byte(count_at(pit, machine.clock.now)) == pit.last_high_read) {
    machine_wait_until(machine, next_high_byte_change(pit, machine.clock.now));
  }
  pit.latched = true;
  pit.latch_value = static_cast<uint16_t>(count_at(pit, machine.clock.now));
  pit.read_high_next = false;
}

void command(Machine& machine, uint8_t value) {
  Pit8253& pit = machine.pit;
  if ((value >> 6) != 0) return;  // only channel 0 is wired to anything here
  uint8_t access = (value >> 4) & 3;
  if (access == 0) {
    latch(machine);
    return;
  }
  pit.access = access;
  pit.mode = (value >> 1) & 7;
  if (pit.mode > 5) pit.mode -= 4;  // modes 6 and 7 are 2 and 3
  // Only the rate generator and the square wave are modelled; any other mode's count runs on
  // as mode 2's. Said as an event, so a recording shows why the program's timing went wrong.
  if (pit.mode != 2 && pit.mode != 3) {
    machine_emit(machine, MachineEventKind::PIT_MODE_NOT_MODELLED, pit.mode, nullptr, 0);
  }
  pit.write_high_next = false;
  pit.latched = false;
  pit.read_high_next = false;
}

void load_divisor(Machine& machine, uint32_t divisor) {
  Pit8253& pit = machine.pit;
  pit.divisor = divisor == 0 ? 65536 : divisor;
  pit.count_start = machine.clock.now;
  pit.next_interrupt = machine.clock.now + pit.divisor;
  pit.last_high_read = -1;
  schedule_changed(machine);
}

void data_write(Machine& machine, uint8_t value) {
  Pit8253& pit = machine.pit;
  if (pit.access == 1) {
    load_divisor(machine, value);
  } else if (pit.access == 2) {
    load_divisor(machine, uint32_t{value} << 8);
  } else if (!pit.write_high_next) {
    pit.pending_low = value;
    pit.write_high_next = true;
  } else {
    pit.write_high_next = false;
    load_divisor(machine, pit.pending_low | (uint32_t{value} << 8));
  }
}

uint8_t data_read(Machine& machine) {
  Pit8253& pit = machine.pit;
  uint16_t value =
      pit.latched ? pit.latch_value : static_cast<uint16_t>(count_at(pit, machine.clock.now));
  bool high = pit.access == 2;
  bool complete = true;
  if (pit.access == 3) {
    high = pit.read_high_next;
    pit.read_high_next = !pit.read_high_next;
    complete = high;
  }
  if (complete) pit.latched = false;
  uint8_t byte = high ? static_cast<uint8_t>(value >> 8) : static_cast<uint8_t>(value & 0xFF);
  if (high) pit.last_high_read = byte;
  return byte;
}

uint8_t pit_read(Machine& machine, uint16_t port) {
  return port == PIT_CHANNEL0_PORT ? data_read(machine) : 0xFF;
}

void pit_write(Machine& machine, uint16_t port, uint8_t value) {
  if (port == PIT_CHANNEL0_PORT) data_write(machine, value);
  if (port == PIT_COMMAND_PORT) command(machine, value);
}

// The period that just ended raises IRQ 0; the next one starts where it stopped.
void period_ended(Machine& machine, void*) {
  machine.pit.next_interrupt += machine.pit.divisor;
  pic_raise_irq0(machine);
}

// The timer's own handler takes the accesses to both ports: nothing put on the bus before it.
bool pit_answers(const Machine& machine) {
  const PortBus& bus = machine.bus;
  const int command_port = bus.first_handler[PIT_COMMAND_PORT] - 1;
  const int data_port = bus.first_handler[PIT_CHANNEL0_PORT] - 1;
  return command_port >= 0 && data_port >= 0 && bus.handlers[command_port].write == pit_write &&
         bus.handlers[data_port].read == pit_read;
}

}  // namespace

uint16_t port_latch_timer_reads() {
  Machine& machine = current_machine();
  if (!pit_answers(machine)) [[unlikely]] {
    port_out(PIT_COMMAND_PORT, PIT_CHANNEL0_LATCH);
    const uint8_t first = port_in(PIT_CHANNEL0_PORT);
    return static_cast<uint16_t>(first | (port_in(PIT_CHANNEL0_PORT) << 8));
  }
  // As port_out and port_in make the accesses: the service point, then the device.
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  command(machine, PIT_CHANNEL0_LATCH);
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  const uint8_t first = data_read(machine);
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  return static_cast<uint16_t>(first | (data_read(machine) << 8));
}

void pit_install(Machine& machine) {
  install_port_handler(machine, {PIT_CHANNEL0_PORT, PIT_COMMAND_PORT, pit_read, pit_write});
  add_timed_source(machine, &machine.pit.next_interrupt, period_ended, nullptr);
}

void pit_reset(Machine& machine) {
  Pit8253& pit = machine.pit;
  pit = Pit8253{};
  pit.mode = 3;
  pit.access = 3;
  pit.divisor = 65536;
  pit.count_start = 0;
  pit.next_interrupt = 65536;
  pit.last_high_read = -1;
  schedule_changed(machine);
}
