#pragma once
// Code page 437 as the VGA character generator draws it, for everything that turns screen bytes
// into Unicode: the terminal front-end, transcripts, and the font builders.
#include <cstdint>

// Unicode character for each code. 00h is shown as a space; 01h..1Fh and 7Fh are the picture
// glyphs the VGA draws for them (not control characters); FFh is the no-break space.
extern const char32_t CP437_TO_UNICODE[256];

// Writes the UTF-8 encoding of the code's character to out and returns its length (1..3).
int cp437_to_utf8(uint8_t code, char out[4]);

// The code for a Unicode character, from the same table (the space is 20h, never 00h); false
// when the code page has no such character.
bool cp437_from_unicode(char32_t c, uint8_t* out);
