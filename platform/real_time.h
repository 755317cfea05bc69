#pragma once
// The host's steady clock, for machines that run at real speed.
#include <cstdint>

int64_t steady_now_ns();
void sleep_until_ns(int64_t wake_ns);

// The host's clock as a machine on a real clock sees it. A test gives a stand-in whose time moves
// only when it is slept on, so that a run at real speed is replayed exactly and at once.
struct HostClock {
  void* state;
  int64_t (*now_ns)(void* state);
  void (*sleep_until_ns)(void* state, int64_t wake_ns);
};

// steady_now_ns and sleep_until_ns.
HostClock steady_host_clock();
