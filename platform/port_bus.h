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

// Searched in order: the first handler that covers a port takes the access.
struct PortBus {
  PortHandler handlers[PORT_HANDLER_SLOTS];
  int count;
};

void install_port_handler(Machine& machine, const PortHandler& handler);
