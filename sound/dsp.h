#pragma once
// Talking to the DSP's write port, shared by the speaker control and the timer handler.
#include <cstdint>

// Reads the write port until bit 7 is clear; false when DSP_WAIT_POLLS reads never saw it clear.
bool dsp_wait_ready();
// Waits for the DSP, then writes `value`; the write is given up when the wait gave up.
bool dsp_write(uint8_t value);
