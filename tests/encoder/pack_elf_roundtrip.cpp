// The packer on a real executable, this test program itself, which holds the marker's text a
// second time besides its slot: the slot must be found by its symbol.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "flic/animation_slot.h"
#include "tests/encoder/test_frames.h"
#include "tools/encoder/flic_encoder.h"
#include "tools/encoder/output_file.h"
#include "tools/pack/pack_executable.h"

// A stray copy of the marker, as any code comparing against the text would leave in an image.
extern "C" __attribute__((used)) const char STRAY_MARKER_COPY[24] = "GLIMMERHOLD:ANIM-OFFSET";

namespace {

std::string command_output(const std::string& command) {
  std::string out;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
  ::pclose(p);
  return out;
}

// The slot's file offset as binutils see it: symbol address less its section's address plus the
// section's file offset. 0 when readelf is missing or says nothing.
uint64_t slot_offset_by_readelf(const std::string& exe) {
  std::string symbol = command_output("readelf -sW '" + exe + "' | awk '$8 == \"GLIMMERHOLD_ANIMATION_SLOT\" {print $2, $7; exit}'");
  unsigned long long address = 0;
  unsigned section = 0;
  if (std::sscanf(symbol.c_str(), "%llx %u", &address, &section) != 2) return 0;
  std::string line = command_output("readelf -SW '" + exe + "' | sed 's/\\[ */[/' | awk '$1 == \"[" +
                                    std::to_string(section) + "]\" {print $4, $5; exit}'");
  unsigned long long base = 0;
  unsigned long long offset = 0;
  if (std::sscanf(line.c_str(), "%llx %llx", &base, &offset) != 2) return 0;
  return address - base + offset;
}

TEST(PackElf, PatchesTheSlotTheSymbolTableNames) {
  ASSERT_EQ(animation_offset(), 0u);  // also keeps the slot in this program
  std::string exe = command_output("readlink -f /proc/" + std::to_string(::getpid()) + "/exe");
  while (!exe.empty() && exe.back() == '\n') exe.pop_back();
  std::vector<uint8_t> image;
  ASSERT_TRUE(read_whole_file(exe, image));
  size_t copies = 0;
  for (size_t i = 0; i + 24 <= image.size(); ++i) {
    copies += std::equal(STRAY_MARKER_COPY, STRAY_MARKER_COPY + 24, image.begin() + static_cast<long>(i)) ? 1 : 0;
  }
  ASSERT_GE(copies, 2u);
  uint64_t expected = slot_offset_by_readelf(exe);
  if (expected == 0) GTEST_SKIP() << "readelf cannot tell where the slot is";
  std::vector<uint8_t> flic;
  ASSERT_EQ(encode_flic({solid_frame(4, 4, 1)}, FlicKind::FLI, 7, flic), 0);
  std::vector<uint8_t> out;
  PackReport report;
  ASSERT_GE(pack_bytes(image, flic, out, report), 0);
  EXPECT_EQ(report.slot_offset, expected + ANIMATION_OFFSET_MARKER_BYTES);
  size_t changed = 0;
  for (size_t i = 0; i < image.size(); ++i) changed += image[i] != out[i] ? 1 : 0;
  EXPECT_LE(changed, 4u);
  size_t at = report.slot_offset;
  uint32_t value = out[at] | out[at + 1] << 8 | out[at + 2] << 16 | static_cast<uint32_t>(out[at + 3]) << 24;
  EXPECT_EQ(value, image.size());
}

}  // namespace
