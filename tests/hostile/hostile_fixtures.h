#pragma once
// Hostile flic files, one small file per class of damage, each with the outcome it must have
// when played behind the program's image: the results of opening and playing, and what is on
// the screen and in the DAC afterwards. Shared by the test and by the writer that hands the
// same files to the fuzz targets for replay.
#include <cstdint>
#include <vector>

#include "base/result_code.h"
#include "tests/support/flic_writer.h"

constexpr int16_t SCREEN_WIDTH = 320;
constexpr int16_t SCREEN_HEIGHT = 200;

// The screen and DAC a fixture should leave: the test starts from the background picture and
// the DAC of a fresh mode 13h and lets the fixture's `expect` make its changes.
struct ExpectedScreen {
  int16_t origin_x;  // where the flic's column 0 lands, as the player centres it
  int16_t origin_y;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> dac;
};

// Flic coordinates, placed at the origin; pixels off the screen are dropped, as on the screen.
void expect_pixel(ExpectedScreen& screen, int x, int y, uint8_t value);
void expect_row(ExpectedScreen& screen, int x, int y, const std::vector<uint8_t>& values);
void expect_rect(ExpectedScreen& screen, int x, int y, int width, int height, uint8_t value);
void expect_colour(ExpectedScreen& screen, int entry, uint8_t red, uint8_t green, uint8_t blue);

struct HostileFixture {
  const char* name;
  Bytes flic;     // what follows the stand-in image
  int16_t width;  // the header's, for centring the expectation
  int16_t height;
  ResultCode open_result;
  ResultCode play_result;           // only looked at when the open succeeded
  void (*expect)(ExpectedScreen&);  // null: nothing drawn and no colour changed
};

std::vector<HostileFixture> hostile_fixtures();
