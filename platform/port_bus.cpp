// The port bus and the program's port instructions. Each access costs the time of an ISA bus
// cycle and is a service point.
#include "platform/port_bus.h"

#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"
#include "platform/program_path.h"
#include "platform/ports.h"

void install_port_handler(Machine& machine, const PortHandler& handler) {
  PortBus& bus = machine.bus;
  if (bus.count >= PORT_HANDLER_SLOTS) {
    std::fprintf(stderr, "%s: port bus full\n", program_name());
    std::abort();
  }
  bus.handlers[bus.count++] = handler;
  const auto number = static_cast<uint8_t>(bus.count);
  for (uint32_t port = handler.first; port <= handler.last; ++port) {
    if (bus.first_handler[port] == 0) bus.first_handler[port] = number;
  }
}

uint8_t port_in(uint16_t port) {
  Machine& machine = current_machine();
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  const PortBus& bus = machine.bus;
  const int start = bus.first_handler[port];
  if (start == 0) return 0xFF;
  for (int i = start - 1; i < bus.count; ++i) {
    const PortHandler& h = bus.handlers[i];
    if (port >= h.first && port <= h.last && h.read != nullptr) return h.read(machine, port);
  }
  return 0xFF;
}

void port_out(uint16_t port, uint8_t value) {
  Machine& machine = current_machine();
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  const PortBus& bus = machine.bus;
  const int start = bus.first_handler[port];
  if (start == 0) return;
  for (int i = start - 1; i < bus.count; ++i) {
    const PortHandler& h = bus.handlers[i];
    if (port >= h.first && port <= h.last && h.write != nullptr) {
      h.write(machine, port, value);
      return;
    }
  }
}
