// The DSP's ports: its reset handshake, the command bytes and the answers waiting to be read.
#include "platform/sound_blaster.h"

#include "base/pc.h"
#include "platform/machine.h"

namespace {


constexpr uint8_t VERSION_MAJOR = 0x02;
constexpr uint8_t VERSION_MINOR = 0x01;

constexpr uint8_t BIT7_SET = 0xFF;
constexpr uint8_t BIT7_CLEAR = 0x7F;
constexpr uint8_t SILENCE = 0x80;

// When the queue is full the new answer is dropped and the older ones stay: two unread version
// queries fill the four bytes, and a third adds nothing.
void queue_answer(SoundBlaster& dsp, uint8_t value) {
  if (dsp.read_count < DSP_READ_QUEUE_BYTES) dsp.read_queue[dsp.read_count++] = value;
}

uint8_t take_answer(SoundBlaster& dsp) {
  if (dsp.read_count == 0) return 0xFF;
  uint8_t value = dsp.read_queue[0];
  for (int i = 1; i < dsp.read_count; ++i) dsp.read_queue[i - 1] = dsp.read_queue[i];
  dsp.read_count--;
  return value;
}

// A reset drops whatever the DSP was doing: answers, a half-taken command, the speaker.
void clear_dsp(SoundBlaster& dsp) {
  dsp.read_count = 0;
  dsp.pending_command = 0;
  dsp.speaker_on = false;
  dsp.dac_level = SILENCE;
}

void write_reset(Machine& machine, uint8_t value) {
  SoundBlaster& dsp = machine.sound;
  MachineTime now = machine.clock.now;
  if ((value & 1) != 0) {
    // Only the first 1 stamps the time, so writing 1 again while reset is held does not restart
    // the pulse's measure. Raised at 100, a release at 103 is too short and one at 104 is
    // answered.
    if (!dsp.reset_held) dsp.reset_raised_at = now;
    dsp.reset_held = true;
    clear_dsp(dsp);
    return;
  }
  if (!dsp.reset_held) return;
  dsp.reset_held = false;
  // A pulse shorter than the DSP needs leaves it without its answer.
  if (now - dsp.reset_raised_at < DSP_RESET_PULSE_CLOCKS) return;
  // Ends any busy time left from before the reset, which clear_dsp does not touch, so a command is
  // taken at once.
  dsp.busy_until = now;
  queue_answer(dsp, DSP_READY);
}

void send_to_dac(Machine& machine, uint8_t sample) {
  SoundBlaster& dsp = machine.sound;
  dsp.dac_level = sample;
  dsp.samples_sent++;
  // The front-end gets the sample even with the speaker off, along with the flag that says so.
  if (machine.frontend.on_sound_sample != nullptr) {
    machine.frontend.on_sound_sample(machine, machine.frontend.state, machine.clock.now, sample,
                                     dsp.speaker_on);
  }
}

void run_command(SoundBlaster& dsp, uint8_t command) {
  switch (command) {
    case DSP_DIRECT_DAC:
      dsp.pending_command = command;
      break;
    case DSP_SPEAKER_ON:
      dsp.speaker_on = true;
      break;
    case DSP_SPEAKER_OFF:
      dsp.speaker_on = false;
      break;
    case DSP_SPEAKER_STATUS:
      queue_answer(dsp, dsp.speaker_on ? 0xFF : 0x00);
      break;
    case DSP_VERSION:
      queue_answer(dsp, VERSION_MAJOR);
      queue_answer(dsp, VERSION_MINOR);
      break;
    // An ignored command still costs its busy time, and a byte meant as its parameter is then run
    // as a command itself.
    default:
      break;
  }
}

void write_byte(Machine& machine, uint8_t value) {
  SoundBlaster& dsp = machine.sound;
  MachineTime now = machine.clock.now;
  // A byte taken at 100 keeps the port busy until 103: one written at 102 is lost, one at 103 is
  // taken. A lost byte leaves pending_command standing, so the next one taken is still the sample.
  if (dsp.reset_held || now < dsp.busy_until) return;
  dsp.busy_until = now + DSP_BUSY_CLOCKS;
  // Looked at before the command switch, so a sample of D1h goes to the DAC and does not turn the
  // speaker on.
  if (dsp.pending_command == DSP_DIRECT_DAC) {
    dsp.pending_command = 0;
    send_to_dac(machine, value);
    return;
  }
  run_command(dsp, value);
}

bool busy(const Machine& machine) {
  const SoundBlaster& dsp = machine.sound;
  return dsp.reset_held || machine.clock.now < dsp.busy_until;
}

uint8_t dsp_read(Machine& machine, uint16_t port) {
  SoundBlaster& dsp = machine.sound;
  switch (port - dsp.base_port) {
    case DSP_READ_OFFSET:
      return take_answer(dsp);
    case DSP_WRITE_OFFSET:
      return busy(machine) ? BIT7_SET : BIT7_CLEAR;
    case DSP_STATUS_OFFSET:
      return dsp.read_count > 0 ? BIT7_SET : BIT7_CLEAR;
    default:
      return 0xFF;
  }
}

void dsp_write(Machine& machine, uint16_t port, uint8_t value) {
  switch (port - machine.sound.base_port) {
    case DSP_RESET_OFFSET:
      write_reset(machine, value);
      break;
    case DSP_WRITE_OFFSET:
      write_byte(machine, value);
      break;
    default:
      break;
  }
}

}  // namespace

void sound_blaster_install(Machine& machine, uint16_t base_port) {
  machine.sound.base_port = base_port;
  if (base_port == 0) return;
  uint16_t last = static_cast<uint16_t>(base_port + DSP_PORT_SPAN);
  install_port_handler(machine, {base_port, last, dsp_read, dsp_write});
}

// Leaves base_port as it was installed, since the handler on the bus goes on using it to tell the
// ports apart.
void sound_blaster_reset(Machine& machine) {
  SoundBlaster& dsp = machine.sound;
  dsp.reset_held = false;
  dsp.reset_raised_at = 0;
  dsp.busy_until = 0;
  dsp.samples_sent = 0;
  clear_dsp(dsp);
}
