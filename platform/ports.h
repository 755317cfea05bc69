#pragma once
// Port I/O and the interrupt flag, as the program's code sees them. Each port access costs
// machine time and is a service point.
#include <cstdint>

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// A run of DAC entries in one call: entry `first + i` (wrapping at 256) is loaded exactly as
// OUT 3C8h with its number, then OUT 3C9h with red, green and blue would load it, each byte of
// `triples` shifted right by `shift` first (2 brings 8-bit components to the DAC's 6). The
// same machine time passes, four port accesses an entry, and every event that falls due inside
// the run happens at the access it would happen at; only there is the machine serviced.
void port_out_dac_entries(uint8_t first, const uint8_t* triples, int count, uint8_t shift);

// Runs of DAC entries in one call, each loaded as port_out_dac_entries loads it, one after the
// other: `count` entries from `first` (wrapping at 256), from `triples`.
struct DacEntryRun {
  const uint8_t* triples;
  int count;
  uint8_t first;
};
void port_out_dac_runs(const DacEntryRun* runs, int count, uint8_t shift);

// A run of writes to the DAC's data port (3C9h), each as OUT 3C9h with that byte would make it,
// from wherever the index and the component stand: the same machine time, an access a byte,
// and the machine serviced only at the accesses where something falls due.
void port_out_dac_data(const uint8_t* values, int count);

// OUT 43h with channel 0's latch command, then IN 40h twice, in one call: gives the two bytes
// those reads give, the first in the low half. The same machine time passes, an access each,
// each a service point, and the timer changes as the three accesses would change it; a program
// polling the timer makes these three accesses every time round.
uint16_t port_latch_timer_reads();

// CLI / STI and PUSHF/POPF of the interrupt flag.
void cpu_disable_interrupts();
void cpu_enable_interrupts();
bool cpu_interrupts_enabled();
void cpu_restore_interrupts(bool enabled);
