#pragma once
// The board's name as a chrome logo over copper bars, in the top 80 rows of the screen.
#include <vector>

#include "tools/intro/intro_show.h"

// Renders the logo into `layer` (320 x COPPER_ROWS indices, 0 where the copper shows through).
void render_logo(const PsfFont& large, std::vector<uint8_t>& layer, int& top, int& bottom);
// Copies rows [from, to) of the layer onto the picture; with `copper`, rows the logo leaves free
// show the copper entries.
void paint_logo_rows(FlicFrame& f, const std::vector<uint8_t>& layer, int from, int to, bool copper);
