// The port bus and the program's port instructions. Each access costs the time of an ISA bus
// cycle and is a service point.
#include "platform/port_bus.h"

#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"
#include "platform/program_path.h"
#include "platform/ports.h"

// Installation order is priority: where ranges overlap, the earliest handler answers, and a later
// one gets only the reads or writes for which those before it have a null function.
void install_port_handler(Machine& machine, const PortHandler& handler) {
  PortBus& bus = machine.bus;
  if (bus.count >= PORT_HANDLER_SLOTS) {
    std::fprintf(stderr, "%s: port bus full\n", program_name());
    std::abort();
  }
  bus.handlers[bus.count++] = handler;
  // Index plus one, so that 0 can mean no handler: the third one installed sits at index 2 and is
  // recorded as 3.
  const auto number = static_cast<uint8_t>(bus.count);
  // The counter is wider than a port number, so a range ending at FFFFh stops instead of wrapping
  // to 0.
  for (uint32_t port = handler.first; port <= handler.last; ++port) {
    if (bus.first_handler[port] == 0) bus.first_handler[port] = number;
  }
}

namespace {

// The handlers after `from` that cover the port, for an access the first one passed on.
uint8_t read_past(Machine& machine, int from, uint16_t port) {
  const PortBus& bus = machine.bus;
  // Slots before `from` need no look, since first_handler holds the lowest index that covers the
  // port.
  for (int i = from + 1; i < bus.count; ++i) {
    const PortHandler& h = bus.handlers[i];
    if (port >= h.first && port <= h.last && h.read != nullptr) return h.read(machine, port);
  }
  return 0xFF;
}

void write_past(Machine& machine, int from, uint16_t port, uint8_t value) {
  const PortBus& bus = machine.bus;
  for (int i = from + 1; i < bus.count; ++i) {
    const PortHandler& h = bus.handlers[i];
    if (port >= h.first && port <= h.last && h.write != nullptr) {
      h.write(machine, port, value);
      return;
    }
  }
}

}  // namespace

uint8_t port_in(uint16_t port) {
  Machine& machine = current_machine();
  // The charge comes before the device is reached, so the device answers at the time after it;
  // port_latch_timer_reads keeps the same order.
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  const int first = machine.bus.first_handler[port] - 1;
  if (first < 0) return 0xFF;
  const PortHandler& h = machine.bus.handlers[first];
  if (h.read != nullptr) [[likely]] return h.read(machine, port);
  return read_past(machine, first, port);
}

void port_out(uint16_t port, uint8_t value) {
  Machine& machine = current_machine();
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  const int first = machine.bus.first_handler[port] - 1;
  if (first < 0) return;
  const PortHandler& h = machine.bus.handlers[first];
  if (h.write != nullptr) [[likely]] {
    h.write(machine, port, value);
    return;
  }
  // With no later taker the write is dropped, as on a port without a handler.
  write_past(machine, first, port, value);
}
