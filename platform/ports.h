#pragma once
// Port I/O and the interrupt flag, as the program's code sees them. Each port access costs
// machine time and is a service point.
#include <cstdint>

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// CLI / STI and PUSHF/POPF of the interrupt flag.
void cpu_disable_interrupts();
void cpu_enable_interrupts();
bool cpu_interrupts_enabled();
void cpu_restore_interrupts(bool enabled);
