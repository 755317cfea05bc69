#include "devices/frame_clock.h"

#include "platform/bios.h"
#include "platform/ports.h"

static void program_channel0(uint8_t command) {
  port_out(PIT_COMMAND_PORT, command);
  port_out(PIT_CHANNEL0_PORT, 0x00);  // divisor 65536: the usual interrupt rate
  port_out(PIT_CHANNEL0_PORT, 0x00);
}

ResultCode open_frame_clock(FrameClock& clock) {
  clock.units_per_second = FRAME_CLOCK_RATE;
  program_channel0(PIT_CHANNEL0_MODE2);
  return RESULT_SUCCESS;
}

void close_frame_clock(FrameClock&) { program_channel0(PIT_CHANNEL0_MODE3); }

uint32_t read_frame_clock(const FrameClock&) {
  const BiosTickReading ticks = bios_read_tick_count();
  // Latched, then the low byte (finer than the clock needs) and the high byte.
  const uint8_t high = static_cast<uint8_t>(port_latch_timer_reads() >> 8);
  // The count runs down through the tick, so its negated high byte climbs from 0 to 255.
  const uint32_t fraction = static_cast<uint8_t>(0x100 - high);
  return (static_cast<uint32_t>(ticks.cx & 0xFF) << 24) + (static_cast<uint32_t>(ticks.dx) << 8) +
         fraction;
}
