/*
 * Turns a picture size and frame count into a refusal message, or an empty string when both limits
 * hold.
 */
#include "tools/encoder/input_budget.h"

std::string budget_refusal(const InputBudget& budget, int64_t width, int64_t height, uint64_t frames) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // Sides fit in 32 bits, so their product fits in 64; the frames are compared by division.
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixels > static_cast<uint64_t>(budget.most_pixels)) {
    return "a picture of " + size + " is " + std::to_string(pixels) + " pixels, more than the " +
           std::to_string(budget.most_pixels) + " --max-pixels allows";
  }
  // Dividing avoids overflow in frames * pixels. With the default work limit, 320x200 allows
  // 4294967296 / 64000 = 67108 frames. The product is computed only for the message, after
  // checking that it fits.
  if (pixels > 0 && frames > static_cast<uint64_t>(budget.most_work) / pixels) {
    const std::string total = frames <= UINT64_MAX / pixels ? std::to_string(frames * pixels) : "more than 2^64";
    return std::to_string(frames) + " pictures of " + size + " are " + total + " pixels to decode, more than the " +
           std::to_string(budget.most_work) + " --max-work allows";
  }
  return {};
}
