// Finding the card: one reset per base from the current base upwards, up to 260h.
#include <gtest/gtest.h>

#include <utility>

#include "sound/sample_player.h"
#include "tests/sound/sound_bench.h"

namespace {

// Reconstructs the card search from the bench's port trace and compares it with the result and the
// ports left in the global sample_player. detect and detect_twice run detect_sound_blaster on a
// simulated machine; attempts then cuts the recorded accesses into one Attempt per reset, with its
// pulse times and its reads of the data port. The single-run tests fix the full walk upwards from
// 210h, while the others show that a later search continues from the base the player already
// holds.
struct Attempt {
  uint16_t base;
  MachineTime raised;
  MachineTime lowered;
  size_t reads;  // of the read-data port before the next attempt
};

// Each attempt begins with a 1 written to a reset port.
std::vector<Attempt> attempts(const SoundBench& bench) {
  std::vector<Attempt> out;
  for (const PortAccess& a : bench.ports) {
    // Accepts x6h within 200h to 2FFh: a write to 216h therefore belongs to base 210h.
    bool reset_port = (a.port & 0x0F) == 0x06 && a.port >= 0x200 && a.port < 0x300;
    if (a.write && reset_port && a.value == 1) {
      out.push_back({static_cast<uint16_t>(a.port - 6), a.time, 0, 0});
    } else if (a.write && reset_port && a.value == 0 && !out.empty()) {
      // Closes the pulse of the latest attempt; a 0 written before the first 1 has no attempt to
      // belong to and is skipped.
      out.back().lowered = a.time;
    } else if (!a.write && !out.empty() && a.port == out.back().base + 0x0A) {
      // Only reads at the current attempt's own base count, so each counter stops growing once the
      // next reset begins.
      out.back().reads++;
    }
  }
  return out;
}

// The five ports are separate fields that have to move together: for base 220h they are 226h,
// 22Ch, 22Ah and 22Eh.
void expect_ports_at(uint16_t base) {
  EXPECT_EQ(sample_player.base_port, base);
  EXPECT_EQ(sample_player.reset_port, base + 0x06);
  EXPECT_EQ(sample_player.write_port, base + 0x0C);
  EXPECT_EQ(sample_player.read_port, base + 0x0A);
  EXPECT_EQ(sample_player.status_port, base + 0x0E);
}

uint16_t detect(SoundBench& bench) {
  // Neither of the two results the tests expect, so a body that did not run can't pass for a
  // search without success.
  uint16_t found = 0xFFFF;
  run_on_machine(bench, [&] { found = detect_sound_blaster(); });
  return found;
}

// Two detections in one run of a program; the port trace keeps only the second one's accesses.
std::pair<uint16_t, uint16_t> detect_twice(SoundBench& bench) {
  std::pair<uint16_t, uint16_t> found = {0xFFFF, 0xFFFF};
  run_on_machine(bench, [&] {
    found.first = detect_sound_blaster();
    // Only the trace is cleared; sample_player keeps what the first search left, which is what the
    // callers examine.
    bench.ports.clear();
    found.second = detect_sound_blaster();
  });
  return found;
}

}  // namespace

TEST(Detect, FindsTheCardAtEachBaseAfterOneFailedAttemptPerBaseBelowIt) {
  const uint16_t bases[] = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260};
  for (uint16_t base : bases) {
    SCOPED_TRACE(base);
    // The first attempt is expected at 210h in each pass, so a new bench has to begin with the
    // player at its initial base.
    SoundBench bench(config_with_card(base));
    EXPECT_EQ(detect(bench), 1);
    expect_ports_at(base);
    std::vector<Attempt> tried = attempts(bench);
    // For a card at 240h this gives (240h - 210h) / 10h + 1 = 4 attempts: 210h, 220h, 230h and the
    // hit.
    ASSERT_EQ(tried.size(), size_t((base - 0x210) / 0x10 + 1));
    for (size_t i = 0; i < tried.size(); ++i) {
      EXPECT_EQ(tried[i].base, 0x210 + 0x10 * i);
      EXPECT_GE(tried[i].lowered - tried[i].raised, clocks_from_ms(3));
      // A base without a card is read the full 100 times; the card's answer ends its attempt.
      EXPECT_EQ(tried[i].reads, i + 1 < tried.size() ? 100u : 1u);
    }
    // The read-buffer status port is never consulted.
    EXPECT_EQ(count_reads(bench, static_cast<uint16_t>(base + 0x0E)), 0u);
  }
}

TEST(Detect, WithoutACardEveryBaseIsTriedOnceAndThePortsEndAt270h) {
  const uint16_t configs[] = {0, 0x280};  // no card; a card where nobody looks
  for (uint16_t card : configs) {
    SoundBench bench(config_with_card(card));
    EXPECT_EQ(detect(bench), 0);
    // The base is moved on after each failure, the last one at 260h included, so it ends one step
    // past the range.
    expect_ports_at(0x270);
    std::vector<Attempt> tried = attempts(bench);
    ASSERT_EQ(tried.size(), 6u);
    for (size_t i = 0; i < tried.size(); ++i) {
      EXPECT_EQ(tried[i].base, 0x210 + 0x10 * i);
      EXPECT_EQ(tried[i].reads, 100u);
    }
    // These two fields are checked after a failed search, when no card has supplied a value.
    EXPECT_EQ(sample_player.ready_byte, 0x00AA);
    EXPECT_EQ(sample_player.done, 1);
  }
}

TEST(Detect, AgainAfterSuccessStartsAtTheFoundBaseAndAnswersAtOnce) {
  SoundBench bench(config_with_card(0x220));
  const std::pair<uint16_t, uint16_t> found = detect_twice(bench);
  // Asserted, because the second search says nothing about a found base unless the first one
  // succeeded.
  ASSERT_EQ(found.first, 1);
  EXPECT_EQ(found.second, 1);
  std::vector<Attempt> tried = attempts(bench);
  // The first search needed two attempts, 210h and 220h; the second needs one because the base was
  // left at the card.
  ASSERT_EQ(tried.size(), 1u);
  EXPECT_EQ(tried[0].base, 0x220);
  expect_ports_at(0x220);
}

TEST(Detect, AgainAfterFailureMakesOneAttemptAt270hAndGivesUp) {
  SoundBench bench(config_with_card(0));
  const std::pair<uint16_t, uint16_t> found = detect_twice(bench);
  ASSERT_EQ(found.first, 0);
  EXPECT_EQ(found.second, 0);
  std::vector<Attempt> tried = attempts(bench);
  ASSERT_EQ(tried.size(), 1u);
  EXPECT_EQ(tried[0].base, 0x270);
  // The failed attempt moves the base on again, from 270h to 280h, so the player does not return
  // to 210h by itself.
  expect_ports_at(0x280);
}

TEST(Detect, StartsFromTheCurrentBaseNotFrom210h) {
  SoundBench bench(config_with_card(0x220));
  uint16_t found = 0xFFFF;
  run_on_machine(bench, [&] {
    // All five fields are set by hand, since changing the base alone would leave the others at the
    // old address.
    sample_player.base_port = 0x230;
    sample_player.reset_port = 0x236;
    sample_player.write_port = 0x23C;
    sample_player.read_port = 0x23A;
    sample_player.status_port = 0x23E;
    found = detect_sound_blaster();
  });
  EXPECT_EQ(found, 0) << "the card below the starting base is not found";
  std::vector<Attempt> tried = attempts(bench);
  // 230h, 240h, 250h and 260h; the card at 220h is passed over because the search only goes
  // upwards.
  ASSERT_EQ(tried.size(), 4u);
  EXPECT_EQ(tried[0].base, 0x230);
}
