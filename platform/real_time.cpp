/*
 * Reads and sleeps on CLOCK_MONOTONIC, and wraps the two as a HostClock that needs no state.
 */
#include "platform/real_time.h"

#include <time.h>

int64_t steady_now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

void sleep_until_ns(int64_t wake_ns) {
  timespec ts{};
  ts.tv_sec = wake_ns / 1000000000;
  ts.tv_nsec = wake_ns % 1000000000;
  // The wake time is absolute, so a sleep cut short by a signal is begun again without lengthening
  // the wait.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

namespace {

int64_t steady_now(void*) { return steady_now_ns(); }
void steady_sleep_until(void*, int64_t wake_ns) { sleep_until_ns(wake_ns); }

}  // namespace

HostClock steady_host_clock() { return HostClock{nullptr, steady_now, steady_sleep_until}; }
