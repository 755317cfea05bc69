#pragma once
// What the packer tests pack and where they write: a small flic of two frames and a scratch
// folder of their own, removed with everything in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/encoder/test_frames.h"
#include "tools/encoder/flic_encoder.h"

inline std::vector<uint8_t> small_flic() {
  std::vector<uint8_t> flic;
  FlicFrame a = solid_frame(6, 4, 2);
  FlicFrame b = a;
  pixel(b, 1, 1) = 5;
  EXPECT_EQ(encode_flic({a, b}, FlicKind::FLI, 7, flic), 0);
  return flic;
}

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/glimmer_pack_XXXXXX";
    const char* made = ::mkdtemp(name);
    EXPECT_NE(made, nullptr) << "no scratch folder in /tmp";
    if (made != nullptr) path = made;
  }
  ~TempDir() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string file(const char* name) const { return path + "/" + name; }
};
