// The DAC's index state machine, input status and the BIOS mode sets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios.h"
#include "platform/ports.h"
#include "platform/video_memory.h"
#include "tests/support/machine_fixture.h"

TEST(VgaDac, WriteIndexStepsAfterTheThirdComponentAndKeepsSixBits) {
  ScopedTestMachine m;
  port_out(0x3C8, 10);
  const uint8_t values[] = {1, 2, 3, 0xFF, 64, 65};
  for (uint8_t v : values) port_out(0x3C9, v);
  EXPECT_EQ(port_in(0x3C8), 12);
  const uint8_t* dac = m->dac.rgb;
  EXPECT_EQ(dac[30], 1);
  EXPECT_EQ(dac[31], 2);
  EXPECT_EQ(dac[32], 3);
  EXPECT_EQ(dac[33], 0x3F);
  EXPECT_EQ(dac[34], 0);
  EXPECT_EQ(dac[35], 1);
}

TEST(VgaDac, ReadAndWriteIndexAreSeparate) {
  ScopedTestMachine m;
  port_out(0x3C8, 5);
  port_out(0x3C9, 7);  // red of entry 5; the write index stays inside entry 5
  port_out(0x3C7, 5);  // setting the read index leaves the write index alone
  port_out(0x3C9, 8);
  port_out(0x3C9, 9);
  EXPECT_EQ(port_in(0x3C9), 7);
  EXPECT_EQ(port_in(0x3C9), 8);
  EXPECT_EQ(port_in(0x3C9), 9);
  EXPECT_EQ(port_in(0x3C8), 6);
}

TEST(VgaDac, WrapsFromEntry255ToEntry0) {
  ScopedTestMachine m;
  port_out(0x3C8, 255);
  for (uint8_t v : {1, 2, 3, 4, 5, 6}) port_out(0x3C9, v);
  EXPECT_EQ(m->dac.rgb[765], 1);
  EXPECT_EQ(m->dac.rgb[0], 4);
  EXPECT_EQ(m->dac.rgb[2], 6);
}

TEST(VgaDac, AWholePaletteLoadFromEntry0IsOneEvent) {
  ScopedTestMachine m;
  m.state.events.clear();
  port_out(0x3C8, 0);
  for (int i = 0; i < 768; ++i) port_out(0x3C9, static_cast<uint8_t>(i % 64));
  port_out(0x3C8, 1);  // a partial load is no whole-palette load
  for (int i = 0; i < 6; ++i) port_out(0x3C9, 0);
  auto loads = m.of_kind(MachineEventKind::DAC);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].data.size(), 768u);
  EXPECT_EQ(loads[0].data[767], 767 % 64);
}

TEST(VgaDac, SettingTheIndexBeforeEveryEntryStillMakesAWholeLoad) {
  ScopedTestMachine m;
  m.state.events.clear();
  for (int entry = 0; entry < 256; ++entry) {
    port_out(0x3C8, static_cast<uint8_t>(entry));
    for (int c = 0; c < 3; ++c) port_out(0x3C9, 5);
  }
  port_out(0x3C8, 7);  // a jump elsewhere ends any run
  for (int c = 0; c < 3; ++c) port_out(0x3C9, 1);
  EXPECT_EQ(m.of_kind(MachineEventKind::DAC).size(), 1u);
}

// Port 3C7h tells which index was written last: 3 (reading) after the read index, 0 (writing)
// after the write index, whatever the data port has done since.
namespace {

struct DacStateCase {
  const char* name;
  std::vector<std::pair<uint16_t, uint8_t>> writes;  // port, value
  int data_reads;                                     // 3C9h reads after the writes
  uint8_t expected;
};

void PrintTo(const DacStateCase& c, std::ostream* out) { *out << c.name; }

class VgaDacState : public testing::TestWithParam<DacStateCase> {};

}  // namespace

TEST_P(VgaDacState, PortReadsTheDirectionOfTheLastIndexWritten) {
  ScopedTestMachine m;
  const DacStateCase& c = GetParam();
  for (auto [port, value] : c.writes) port_out(port, value);
  for (int i = 0; i < c.data_reads; ++i) port_in(0x3C9);
  EXPECT_EQ(port_in(0x3C7), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VgaDacState,
    testing::Values(DacStateCase{"AfterAModeSet", {}, 0, 0x00},
                    DacStateCase{"AfterTheReadIndex", {{0x3C7, 5}}, 0, 0x03},
                    DacStateCase{"AfterTheReadIndexAndOneComponent", {{0x3C7, 5}}, 1, 0x03},
                    DacStateCase{"AfterTheReadIndexAndTwoEntries", {{0x3C7, 5}}, 6, 0x03},
                    DacStateCase{"AfterTheWriteIndex", {{0x3C8, 5}}, 0, 0x00},
                    DacStateCase{"AfterTheWriteIndexAndAComponent", {{0x3C8, 5}, {0x3C9, 1}}, 0, 0x00},
                    DacStateCase{"ReadThenWriteIndex", {{0x3C7, 5}, {0x3C8, 9}}, 0, 0x00},
                    DacStateCase{"WriteThenReadIndex", {{0x3C8, 9}, {0x3C7, 5}}, 2, 0x03}),
    [](const testing::TestParamInfo<DacStateCase>& info) { return std::string(info.param.name); });

TEST(VgaStatus, PollingOutsideRetraceWaitsForTheNextRetraceStart) {
  ScopedTestMachine m;
  while ((port_in(0x3DA) & 8) == 0) {
  }
  MachineTime first = machine_now(*m);
  while ((port_in(0x3DA) & 8) != 0) {
  }
  MachineTime end = machine_now(*m);
  while ((port_in(0x3DA) & 8) == 0) {
  }
  MachineTime second = machine_now(*m);
  EXPECT_EQ(second, retrace_start(m->retrace.next - 1));
  EXPECT_NEAR(double(second - first), 1193180.0 / 70.086, 2.0);
  EXPECT_NEAR(double(end - first), double(RETRACE_PULSE_CLOCKS), 2.0);
}

TEST(BiosVideo, ModeSetsClearTheScreenAndLoadTheirPalettes) {
  ScopedTestMachine m;
  video_memory_a000()[100] = 9;
  bios_set_video_mode(0x13);
  EXPECT_EQ(bios_get_video_mode(), 0x13);
  EXPECT_EQ(video_memory_a000()[100], 0);
  // Entry 32 of the mode-13h palette is pure blue, 39 a red with a touch of blue.
  EXPECT_EQ(m->dac.rgb[32 * 3 + 2], 63);
  EXPECT_EQ(m->dac.rgb[32 * 3], 0);
  EXPECT_EQ(m->dac.rgb[39 * 3], 63);
  EXPECT_EQ(m->dac.rgb[39 * 3 + 2], 16);
  EXPECT_EQ(m->dac.rgb[31 * 3], 63);  // the last grey is white
  bios_set_video_mode(0x03);
  EXPECT_EQ(bios_get_video_mode(), 0x03);
  EXPECT_EQ(video_memory_b800()[0], ' ');
  EXPECT_EQ(video_memory_b800()[1], 0x07);
  // Text colour 7 goes through attribute register 7 to DAC entry 7: light grey.
  EXPECT_EQ(m->dac.rgb[7 * 3], 42);
  // Colour 15 goes through register 3Fh: white.
  EXPECT_EQ(m->vga.attribute_palette[15], 0x3F);
  EXPECT_EQ(m->dac.rgb[0x3F * 3], 63);
}

TEST(BiosVideo, AnAdapterWithoutMode13hKeepsItsMode) {
  MachineConfig config = default_machine_config();
  config.refuses_mode_13h = true;
  ScopedTestMachine m(config);
  bios_set_video_mode(0x13);
  EXPECT_EQ(bios_get_video_mode(), 0x03);
}
