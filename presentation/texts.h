/*
 * Keeps the wording of the show: messages printed in text mode and two banner lines drawn as
 * pixels in mode 13h.
 */
#pragma once
// The program's own texts, in code page 437. "\x1B[nH" moves the cursor to row n, column 1.

constexpr const char LOADING_TEXT[] = "Loading, Please Wait... ";
constexpr const char STATUS_LINE_1[] = "\x1B[16HPerforming Systems Check...\n";
// The space after \xFE also ends the escape; directly before "Computer", the C would be read as
// another hex digit.
constexpr const char STATUS_LINE_2[] = "\xFE Computer Found! =]";
constexpr const char KEY_PROMPT[] = "\x1B[24HHit Something... ";
constexpr const char FIRST_BANNER[] = "Glimmerhold.";
constexpr const char SECOND_BANNER[] = "Call it.";
// Used as a format itself: the program path first, then the result text.
constexpr const char FAILURE_LINE[] = "Had troubles with %s.\n%s.\n";
constexpr const char CREDIT_LINE_1[] = "Coding by      : Tavilorn        \xF0 <Zarnok>\n";
constexpr const char CREDIT_LINE_2[] = "VGA Artwork by : Grimmelt Varosk \xF0 <Zarnok>\n\n";
constexpr const char CREDIT_LINE_3[] = "\xC4\xC4\xC4 Help with the VGA Artwork: \xC4\xC4\xC4\n";
constexpr const char CREDIT_LINE_4[] = "Kelvash and Quillon Vesko";
constexpr const char OUT_OF_MEMORY_TEXT[] = "Error:  Not enough Memory!\n";
