#pragma once
// The VGA's memory as the program addresses it: A000:0000 for mode 13h, B800:0000 for text.
#include <cstdint>

uint8_t* video_memory_a000();
uint8_t* video_memory_b800();
