#pragma once
// The host's steady clock, for machines that run at real speed.
#include <cstdint>

int64_t steady_now_ns();
void sleep_until_ns(int64_t wake_ns);
