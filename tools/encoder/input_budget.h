#pragma once
// How much decoding a small input file may ask of the encoder. A picture's size is a few header
// bytes: a 130 KB PNG can be a 32767x32767 one, a 29 KB GIF a thousand frames of an 8000x8000
// screen, a few hundred bytes of video an 8K picture each frame. What a file holds is no bound on
// what it costs to decode, so the pixels of each picture and the pixels of all the pictures of one
// input (frames x area) are bounded instead, before anything of that size is allocated.
#include <cstdint>
#include <string>

// 8K UHD: the largest pictures anyone makes an intro of, and still a few hundred MB of RGB work.
constexpr int64_t DEFAULT_MOST_PIXELS = int64_t{7680} * 4320;
// Frames x area of one input: 2^32 pixels, a minute or two of decoding and fitting. The longest
// flic of the program's screen (65,535 frames of 320x200) fits, and about 70 s of 1080p video.
constexpr int64_t DEFAULT_MOST_WORK = int64_t{1} << 32;

struct InputBudget {
  int64_t most_pixels = DEFAULT_MOST_PIXELS;  // width x height of one picture
  int64_t most_work = DEFAULT_MOST_WORK;      // frames x width x height of one input
};

// Why `frames` pictures of width x height are more than the budget allows, or nothing when they
// fit: a picture of more pixels than most_pixels, or more pixels in all than most_work.
std::string budget_refusal(const InputBudget& budget, int64_t width, int64_t height, uint64_t frames);
