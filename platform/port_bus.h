#pragma once
// The I/O port bus. Each device model puts a handler record on it for its own ports when it is
// installed; port_in and port_out (ports.h) go through it. A read that no device answers gives
// FFh and a write that none takes is lost, as on the ISA bus.
#include <cstdint>

struct Machine;

struct PortHandler {
  uint16_t first;
  uint16_t last;
  uint8_t (*read)(Machine& machine, uint16_t port);  // null: the device does not answer reads
  void (*write)(Machine& machine, uint16_t port, uint8_t value);
};

constexpr int PORT_HANDLER_SLOTS = 16;
constexpr int PORT_COUNT = 65536;

// Searched in order: the first handler that covers a port and answers the access takes it.
// `first_handler` holds, for each port, 1 + the index of the first handler that covers it (0:
// none), so an access starts its search there; a handler whose read or write is null passes
// the access on to the ones after it.
struct PortBus {
  PortHandler handlers[PORT_HANDLER_SLOTS];
  int count;
  uint8_t first_handler[PORT_COUNT];
};

void install_port_handler(Machine& machine, const PortHandler& handler);
