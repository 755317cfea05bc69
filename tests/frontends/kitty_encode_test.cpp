// Kitty graphics commands read back: the pieces join to the deflated picture, each at most 4096
// bytes of base64, the image is placed in place of the last one and deleted by its id.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "frontends/kitty_encode.h"

namespace {

// Checks the escape sequences that append_kitty_image and append_kitty_delete write, by taking
// them apart again. The output string goes through commands, which splits it into keys and
// payloads; from_base64 decodes each payload on its own, and zlib inflates the joined bytes for
// comparison with the source pixels. append_base64 is checked separately against fixed strings, so
// the decoder here is not its only witness.
std::vector<uint8_t> from_base64(const std::string& text) {
  static const std::string ALPHABET =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> out;
  uint32_t v = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    size_t k = ALPHABET.find(c);
    // A foreign character gives an empty result, so a damaged piece surfaces later as a failed
    // inflate.
    if (k == std::string::npos) return {};
    v = (v & 0x3FFFFFFu) << 6 | uint32_t(k);  // the low 24 bits are enough
    // Counts bits not yet emitted. For "Zg==", 25 and 32 make 1632 with 12 bits; shifting right by
    // 4 gives 102, 'f', and the 4 left over are dropped.
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(v >> bits));
    }
  }
  return out;
}

TEST(KittyEncode, Base64OfEveryTailLength) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe", "//4="}};
  for (const auto& [plain, coded] : cases) {
    std::string out;
    append_base64(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), out);
    EXPECT_EQ(out, coded);
  }
}

struct Command {
  std::string keys;
  std::string payload;
};

std::vector<Command> commands(const std::string& out) {
  std::vector<Command> list;
  size_t at = 0;
  while (at < out.size()) {
    EXPECT_EQ(out.compare(at, 3, "\x1b_G"), 0) << "at " << at;
    size_t end = out.find("\x1b\\", at);
    // Without the break, at would never advance properly past an unterminated command.
    if (end == std::string::npos) {
      ADD_FAILURE() << "no end";
      break;
    }
    std::string body = out.substr(at + 3, end - at - 3);
    size_t semi = body.find(';');
    list.push_back({body.substr(0, semi), semi == std::string::npos ? "" : body.substr(semi + 1)});
    at = end + 2;
  }
  return list;
}

TEST(KittyEncode, APictureInPiecesThatInflateBackToItsPixels) {
  for (int size : {1, 40, 400}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> rgb(size_t(size) * size * 3);
    uint32_t seed = 7;
    for (uint8_t& b : rgb) {  // noise, so the deflated picture takes several pieces
      seed = static_cast<uint32_t>((uint64_t{seed} * 1103515245u + 12345u) & 0xFFFFFFFFu);
      b = uint8_t(seed >> 16);
    }
    KittyWork work{};
    std::string out;
    ASSERT_TRUE(append_kitty_image(9, rgb.data(), size, size, work, out));
    std::vector<Command> list = commands(out);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].keys, "a=T,f=24,o=z,s=" + std::to_string(size) + ",v=" +
                                std::to_string(size) + ",i=9,p=1,q=2,C=1,m=" +
                                (list.size() == 1 ? "0" : "1"));
    std::vector<uint8_t> deflated;
    for (size_t i = 0; i < list.size(); ++i) {
      if (i > 0) {
        EXPECT_EQ(list[i].keys, i + 1 == list.size() ? "m=0" : "m=1");
      }
      EXPECT_LE(list[i].payload.size(), size_t(KITTY_PIECE_BYTES));
      // Padding may only end the last piece, so every earlier one must encode a multiple of 3
      // bytes.
      if (i + 1 < list.size()) {
        EXPECT_EQ(list[i].payload.find('='), std::string::npos);
      }
      std::vector<uint8_t> part = from_base64(list[i].payload);
      deflated.insert(deflated.end(), part.begin(), part.end());
    }
    // 480000 noisy bytes hardly shrink, and 4096 characters carry 3072 bytes, so about 157 pieces
    // are expected.
    if (size == 400) {
      EXPECT_GT(list.size(), 100u);
    }
    std::vector<uint8_t> back(rgb.size());
    // Holds the buffer's capacity going in and the inflated length coming out.
    uLongf back_size = back.size();
    ASSERT_EQ(uncompress(back.data(), &back_size, deflated.data(), deflated.size()), Z_OK);
    ASSERT_EQ(back_size, rgb.size());
    EXPECT_EQ(back, rgb);
  }
}

TEST(KittyEncode, TheImageIsDeletedByItsIdWithItsData) {
  std::string out;
  append_kitty_delete(77, out);
  EXPECT_EQ(out, "\x1b_Ga=d,d=I,i=77,q=2\x1b\\");
}

}  // namespace
