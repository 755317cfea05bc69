/*
 * Maps each subcommand's name to its summary and the function that runs it. The header is included
 * first because its extern declarations give these const objects external linkage; without them,
 * const at namespace scope stays private to this file.
 */
#include "tools/flictool/command_table.h"

// One row a subcommand; a subcommand is listed here once it is built.
const FlictoolCommand FLICTOOL_COMMANDS[] = {
    {"capture", "record the whole show headless: transcript, events, stills, video", flictool_capture},
    {"sample", "play the built-in sample on the Sound Blaster, or write a WAV", flictool_sample},
    {"encode", "encode pictures (PNG), GIFs and videos as an FLI or FLC file", flictool_encode},
    {"pack", "put a flic behind the program image", flictool_pack},
    {"info", "show a flic's header, rate and duration, its frame records with their chunks, and totals", flictool_info},
    {"play", "play a flic over and over in the window or the terminal; any key ends it", flictool_play},
    {"frames", "decode every frame of a flic into PNG files, or raw indices and palettes", flictool_frames},
};
// Worked out from the array, so adding or removing a row needs no second edit.
const int FLICTOOL_COMMAND_COUNT = sizeof(FLICTOOL_COMMANDS) / sizeof(FLICTOOL_COMMANDS[0]);
