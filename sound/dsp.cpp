// The DSP's write port, its speaker, and the probe for a card that answers its reset.
#include "sound/dsp.h"

#include "platform/dos.h"
#include "platform/ports.h"
#include "sound/sample_player.h"

namespace {

constexpr uint8_t DSP_BUSY_BIT = 0x80;

void move_ports(SamplePlayer& player, uint16_t step) {
  player.base_port = static_cast<uint16_t>(player.base_port + step);
  player.reset_port = static_cast<uint16_t>(player.reset_port + step);
  player.write_port = static_cast<uint16_t>(player.write_port + step);
  player.read_port = static_cast<uint16_t>(player.read_port + step);
  player.status_port = static_cast<uint16_t>(player.status_port + step);
}

// One reset of the DSP at the current base; true when it answered within PROBE_READS reads.
bool dsp_answers_reset(const SamplePlayer& player) {
  port_out(player.reset_port, 1);
  delay_ms(DSP_RESET_PULSE_MS);
  port_out(player.reset_port, 0);
  for (int i = 0; i < PROBE_READS; ++i) {
    if (port_in(player.read_port) == player.ready_byte) return true;
  }
  return false;
}

}  // namespace

bool dsp_wait_ready() {
  for (int i = 0; i < DSP_WAIT_POLLS; ++i) {
    if ((port_in(sample_player.write_port) & DSP_BUSY_BIT) == 0) return true;
  }
  return false;
}

bool dsp_write(uint8_t value) {
  if (!dsp_wait_ready()) return false;
  port_out(sample_player.write_port, value);
  return true;
}

void set_speaker(uint16_t on) { dsp_write(on != 0 ? DSP_SPEAKER_ON : DSP_SPEAKER_OFF); }

uint16_t detect_sound_blaster() {
  SamplePlayer& player = sample_player;
  do {
    if (dsp_answers_reset(player)) return 1;
    move_ports(player, PROBE_BASE_STEP);
  } while (player.base_port < PROBE_END_BASE);
  return 0;
}
