/*
 * Declares the subcommand table and its row count for other files.
 */
#pragma once
#include "tools/flictool/commands.h"

/* Declared without a size, so sizeof cannot be used on it here; loops need the count below. */
extern const FlictoolCommand FLICTOOL_COMMANDS[];
extern const int FLICTOOL_COMMAND_COUNT;
