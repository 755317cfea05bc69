/*
 * Converts a time of day into BIOS ticks, counted from midnight.
 */
#include "frontends/local_ticks.h"

#include <time.h>

#include "platform/machine.h"

uint32_t bios_ticks_at(int64_t seconds, int64_t nanoseconds) {
  // Multiplying before dividing keeps the fraction: noon, 43200 seconds, gives tick 786520.
  int64_t clocks = seconds * PIT_INPUT_HZ + nanoseconds * PIT_INPUT_HZ / 1000000000;
  return static_cast<uint32_t>(clocks / 65536 % TICKS_PER_DAY);
}

uint32_t bios_ticks_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  int64_t seconds = int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec;
  return bios_ticks_at(seconds, now.tv_nsec);
}
