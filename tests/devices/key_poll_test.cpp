// The keyboard poll against the BIOS keyboard buffer of the virtual PC.
#include <gtest/gtest.h>

#include "devices/key_poll.h"
#include "tests/support/machine_fixture.h"

namespace {

TEST(KeyPoll, EmptyBufferReportsNoKeyAndKeepsTheRecord) {
  ScopedTestMachine m;
  // The record starts with a recognisable key, so a poll that clears or rewrites it without a key
  // waiting is noticed.
  KeyPoll keys{0x41, 0x1E41};
  EXPECT_EQ(open_key_poll(keys), RESULT_SUCCESS);
  EXPECT_EQ(key_ready(keys), 0);
  EXPECT_EQ(keys.key_char, 0x41);
  EXPECT_EQ(keys.key_code, 0x1E41);
  close_key_poll(keys);
}

// key_ready only looks at the front key and copies it to the record; read_key removes it. The
// second key therefore appears only after the first has been read.
TEST(KeyPoll, WaitingKeyIsSeenUntilItIsTaken) {
  ScopedTestMachine m;
  KeyPoll keys{};
  ASSERT_TRUE(machine_push_key(*m, 0x1C0D));
  ASSERT_TRUE(machine_push_key(*m, 0x3920));
  EXPECT_EQ(key_ready(keys), 1);
  EXPECT_EQ(keys.key_code, 0x1C0D);
  EXPECT_EQ(keys.key_char, 0x0D);
  EXPECT_EQ(key_ready(keys), 1) << "the key stays in the buffer";
  EXPECT_EQ(keys.key_code, 0x1C0D);
  EXPECT_EQ(read_key(keys), 0x0D);
  EXPECT_EQ(key_ready(keys), 1);
  EXPECT_EQ(keys.key_code, 0x3920);
  EXPECT_EQ(read_key(keys), 0x20);
  EXPECT_EQ(key_ready(keys), 0);
}

TEST(KeyPoll, KeyCodeZeroIsCarriedAsFFFF) {
  ScopedTestMachine m;
  KeyPoll keys{};
  ASSERT_TRUE(machine_push_key(*m, 0x0000));
  EXPECT_EQ(key_ready(keys), 1);
  EXPECT_EQ(keys.key_code, 0xFFFF);
  EXPECT_EQ(keys.key_char, 0xFF);
  // Cleared so that the 0xFFFF below must come from read_key and not from the poll before it,
  // which left the key in the buffer.
  keys = KeyPoll{};
  EXPECT_EQ(read_key(keys), 0xFF);
  EXPECT_EQ(keys.key_code, 0xFFFF);
}

TEST(KeyPoll, ReadKeyWaitsForAKeyThatIsStillToCome) {
  ScopedTestMachine m;
  // The key arrives 500 ms ahead in virtual time, so read_key finds an empty buffer and has to
  // wait.
  const MachineTime arrival = machine_now(*m) + clocks_from_ms(500);
  add_scripted_key(m.keys, ScriptedKey{false, arrival, 0x1F73});
  KeyPoll keys{};
  EXPECT_EQ(read_key(keys), 0x73);
  EXPECT_EQ(keys.key_code, 0x1F73);
  EXPECT_GE(machine_now(*m), arrival);
}

}  // namespace
