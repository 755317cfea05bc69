#pragma once
// Who owns which palette entries. Every effect has entries of its own, so colour cycling and
// fades are palette changes alone and cost no pixels.
constexpr int STAR_FIRST = 1;  // 7 grey levels, far to near
constexpr int STAR_LEVELS = 7;
constexpr int TEXT_LABEL = 8;
constexpr int TEXT_VALUE = 9;
constexpr int TEXT_SUBTITLE = 10;
constexpr int TEXT_CURSOR = 11;
constexpr int EFFECT_FIRST = 16;  // 64 entries: the plasma, later the fire
constexpr int EFFECT_ENTRIES = 64;
constexpr int LOGO_FACE = 80;   // 24 levels top to bottom
constexpr int LOGO_LEVELS = 24;
constexpr int LOGO_LIGHT = 104;  // 8 levels of lit edge
constexpr int LOGO_DARK = 112;   // 8 levels of shaded edge
constexpr int LOGO_OUTLINE = 120;
constexpr int LOGO_SHADOW = 121;
constexpr int PANEL_FILL = 122;
constexpr int PANEL_EDGE = 123;
constexpr int COPPER_FIRST = 128;  // one entry per row of the logo area
constexpr int COPPER_ROWS = 80;
constexpr int GRADIENT_FIRST = 208;  // 32 rows of headline and scroller text
constexpr int GRADIENT_ROWS = 32;
