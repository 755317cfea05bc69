// Timer channel 0, the BIOS tick count and the interrupt path that keeps it.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "tests/support/machine_fixture.h"

namespace {

uint8_t latched_high_byte() {
  port_out(0x43, 0x00);
  port_in(0x40);
  return port_in(0x40);
}

uint32_t ticks() {
  BiosTickReading r = bios_read_tick_count();
  return (uint32_t{r.cx} << 16) | r.dx;
}

int g_handler_calls = 0;
void counting_handler() {
  g_handler_calls++;
  port_out(0x20, 0x20);
}

}  // namespace

TEST(Timer, LatchedHighByteFallsOncePer256ClocksInMode2) {
  ScopedTestMachine m;
  port_out(0x43, 0x34);
  port_out(0x40, 0);
  port_out(0x40, 0);
  uint8_t previous = latched_high_byte();
  for (int i = 0; i < 600; ++i) {
    MachineTime before = machine_now(*m);
    uint8_t high = latched_high_byte();
    // An unchanged high byte is never seen twice: the read waits for the change.
    EXPECT_NE(high, previous);
    EXPECT_LE(machine_now(*m) - before, 260u);
    EXPECT_EQ(uint8_t(previous - high), 1) << "at read " << i;
    previous = high;
  }
}

TEST(Timer, TheBiosCountsTicksAtAbout18Point2PerSecond) {
  ScopedTestMachine m;
  uint32_t start = ticks();
  machine_wait_until(*m, machine_now(*m) + PIT_INPUT_HZ * 10);
  EXPECT_EQ(ticks() - start, 182u);
}

TEST(Timer, MidnightWrapsTheCountAndSetsTheFlagOnce) {
  MachineConfig config = default_machine_config();
  config.start_ticks = TICKS_PER_DAY - 2;
  ScopedTestMachine m(config);
  machine_wait_until(*m, 65536 * 3);
  BiosTickReading r = bios_read_tick_count();
  EXPECT_EQ(r.al, 1);
  EXPECT_EQ((uint32_t{r.cx} << 16) | r.dx, 1u);
  EXPECT_EQ(bios_read_tick_count().al, 0);
}

TEST(Timer, AnInstalledHandlerReplacesTheBiosCountAtTheProgrammedRate) {
  ScopedTestMachine m;
  g_handler_calls = 0;
  InterruptHandler bios = dos_get_vector(0x08);
  uint32_t start = ticks();
  cpu_disable_interrupts();
  port_out(0x43, 0x34);
  port_out(0x40, 0xA9);  // divisor 1193: 1000 interrupts a second
  port_out(0x40, 0x04);
  dos_set_vector(0x08, counting_handler);
  cpu_enable_interrupts();
  machine_wait_until(*m, machine_now(*m) + PIT_INPUT_HZ);
  EXPECT_NEAR(g_handler_calls, 1000, 2);
  EXPECT_EQ(ticks(), start);  // the BIOS handler never ran
  dos_set_vector(0x08, bios);
  port_out(0x43, 0x34);
  port_out(0x40, 0);
  port_out(0x40, 0);
  machine_wait_until(*m, machine_now(*m) + PIT_INPUT_HZ);
  EXPECT_NEAR(double(ticks() - start), 18.2, 1.0);
}

TEST(Timer, InterruptsWaitWhileTheFlagIsClear) {
  ScopedTestMachine m;
  uint32_t start = ticks();
  cpu_disable_interrupts();
  machine_wait_until(*m, machine_now(*m) + PIT_INPUT_HZ);
  EXPECT_EQ(ticks(), start);
  cpu_enable_interrupts();  // the one pending request the 8259 kept arrives now
  EXPECT_EQ(ticks(), start + 1);
}

namespace {

// OCW3 chooses what port 20h reads: 0Ah the request register, 0Bh the in-service register.
uint8_t g_isr_in_handler = 0xFF;
uint8_t g_irr_in_handler = 0xFF;
void reading_handler() {
  port_out(0x20, 0x0B);
  g_isr_in_handler = port_in(0x20);
  port_out(0x20, 0x0A);
  g_irr_in_handler = port_in(0x20);
  port_out(0x20, 0x20);
}

}  // namespace

TEST(Pic, Ocw3ChoosesTheRequestOrTheInServiceRegister) {
  ScopedTestMachine m;
  cpu_disable_interrupts();
  machine_wait_until(*m, machine_now(*m) + 65536 * 2);  // IRQ 0 is requested and held
  port_out(0x20, 0x0A);
  EXPECT_EQ(port_in(0x20), 0x01) << "IRQ 0 waits in the request register";
  port_out(0x20, 0x0B);
  EXPECT_EQ(port_in(0x20), 0x00) << "nothing is in service";
  port_out(0x20, 0x08);  // an OCW3 without a read command keeps the choice
  EXPECT_EQ(port_in(0x20), 0x00);
  port_out(0x20, 0x0A);
  EXPECT_EQ(port_in(0x20), 0x01);

  InterruptHandler bios = dos_get_vector(0x08);
  dos_set_vector(0x08, reading_handler);
  cpu_enable_interrupts();  // the held request is delivered now
  EXPECT_EQ(g_isr_in_handler, 0x01) << "IRQ 0 is in service inside its handler";
  EXPECT_EQ(g_irr_in_handler, 0x00) << "and no longer requested";
  port_out(0x20, 0x0B);
  EXPECT_EQ(port_in(0x20), 0x00) << "the handler's EOI ended the service";
  dos_set_vector(0x08, bios);
}
