#pragma once
// Marks for the recorder: what the program is doing, beside what the devices see.
#include <cstdint>

// The flic player has decoded frame record `number` (1-based, in file order of this pass).
void trace_frame_decoded(uint32_t number);
