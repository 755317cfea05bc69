#pragma once
// Puts a flic behind the program image: the image's length goes into its animation-offset slot
// and the flic follows the image directly. The slot is found as every tool finds it (see
// find_animation_slot).
#include <cstdint>
#include <string>
#include <vector>

#include "base/result_code.h"

struct PackReport {
  uint32_t image_bytes = 0;
  uint32_t flic_bytes = 0;
  uint32_t slot_offset = 0;     // file offset of the 4 bytes that were patched
  uint32_t old_size_field = 0;  // what the flic's header said, when it was corrected
  uint32_t bad_frame = 0;       // the record (1 = frame 1) that is cut short or bad
  uint32_t replaced_bytes = 0;  // of the flic that a packed program given as the image had
  std::string failed_path;      // the file a read or write failure concerns
  int error_number = 0;         // the system's reason for that failure
};

// Patches and joins in memory: `image` gets its slot set, `flic` its size field, and `out` the
// two one after the other. The flic's frame records must all be there: a flic cut short is
// refused rather than shipped, while a size field that is merely wrong is corrected.
ResultCode pack_bytes(std::vector<uint8_t> image, std::vector<uint8_t> flic,
                      std::vector<uint8_t>& out, PackReport& report);

// The same with files. OUT is written whole or not at all and gets the image's permissions. An
// image that is itself a packed program (an installed glimmerhold, an intro made before) is taken
// without the flic behind it, which the new one replaces.
ResultCode pack_executable(const std::string& image_path, const std::string& flic_path,
                           const std::string& out_path, PackReport* report = nullptr);
