// Playback: the timer reprogrammed to the sample rate, and a handler on vector 08h that hands
// the DSP one byte per interrupt. The previous handler does not run while the player's is in,
// so the BIOS tick count stands still until stop_sample.
#include "assets/sample/sample_data.h"
#include "base/pc.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/program_globals.h"
#include "sound/dsp.h"
#include "sound/sample_player.h"

SamplePlayer sample_player = SAMPLE_PLAYER_INITIAL;
namespace {
ProgramGlobal sample_player_global(sample_player, SAMPLE_PLAYER_INITIAL);
}  // namespace

namespace {

// Divisor 0 is the chip's 65536: about 18.2 interrupts a second, the BIOS rate.
constexpr uint16_t BIOS_TIMER_DIVISOR = 0;

// Channel 0 in mode 2 with `divisor`, with interrupts held off while the three bytes go out.
void program_timer(uint16_t divisor) {
  const bool enabled = cpu_interrupts_enabled();
  cpu_disable_interrupts();
  port_out(PIT_COMMAND_PORT, PIT_CHANNEL0_MODE2);
  port_out(PIT_CHANNEL0_PORT, static_cast<uint8_t>(divisor & 0xFF));
  port_out(PIT_CHANNEL0_PORT, static_cast<uint8_t>(divisor >> 8));
  cpu_restore_interrupts(enabled);
}

bool handler_installed() { return dos_get_vector(TIMER_VECTOR) == sample_timer_handler; }

// Hands the DSP the byte at `position`. A byte whose DSP waits gave up is dropped but still
// counted, so playback keeps its length and `done` still comes on a dead card.
void send_next_byte(SamplePlayer& player) {
  bool ready = dsp_wait_ready();
  if (ready) port_out(player.write_port, DSP_DIRECT_DAC);
  ready = ready && dsp_wait_ready();
  const uint8_t byte = SAMPLE_DATA[player.position & 0xFFFF];
  player.position++;
  if (ready) port_out(player.write_port, byte);
}

}  // namespace

void start_sample(uint16_t rate, uint32_t length) {
  SamplePlayer& player = sample_player;
  if (handler_installed()) stop_sample();
  if (rate < MIN_SAMPLE_RATE_HZ) rate = MIN_SAMPLE_RATE_HZ;
  // Past the sample's end the handler would read whatever lies behind it.
  if (length > SAMPLE_BYTES) length = SAMPLE_BYTES;

  set_speaker(1);
  player.position = 0;
  player.done = 0;
  player.end = length;
  program_timer(static_cast<uint16_t>(PIT_INPUT_HZ / rate));

  cpu_disable_interrupts();
  player.saved_timer_vector = dos_get_vector(TIMER_VECTOR);
  dos_set_vector(TIMER_VECTOR, sample_timer_handler);
  cpu_enable_interrupts();
}

void stop_sample() {
  SamplePlayer& player = sample_player;
  // Without a start there is no saved vector: putting it on 08h would leave the timer
  // interrupt unacknowledged for good.
  if (!handler_installed()) return;
  player.done = 1;
  set_speaker(0);

  cpu_disable_interrupts();
  dos_set_vector(TIMER_VECTOR, player.saved_timer_vector);
  cpu_enable_interrupts();

  program_timer(BIOS_TIMER_DIVISOR);
}

// The controller holds back the next timer interrupt until the end-of-interrupt below, so
// enabling interrupts at once lets only higher-priority lines in. The registers the handler
// uses are the compiler's to save.
void sample_timer_handler() {
  SamplePlayer& player = sample_player;
  cpu_enable_interrupts();
  if (player.position < player.end) {
    send_next_byte(player);
    if (player.position >= player.end) player.done = 1;
  } else {
    player.done = 1;
  }
  port_out(PIC_COMMAND_PORT, PIC_NON_SPECIFIC_EOI);
}
