/*
 * Writes a program file, plays the flic in it on a machine made for that run, and gathers the
 * results in one PlayOutcome. play_program_file makes the new machine current first, because
 * play_on_machine finds it through current_machine. There the devices open, the display is pointed
 * at a fenced buffer, the flic is opened and played, and the buffer and DAC are copied out before
 * the devices close. The same outcome is the event callback's state, so frames are counted while
 * playback runs.
 */
#include "fuzz/bounded_play.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "devices/playback_devices.h"
#include "flic/flic_source.h"
#include "flic/players.h"
#include "platform/key_script.h"
#include "platform/machine.h"

namespace {

constexpr uint16_t ENTER_KEY = 0x1C0D;

void count_frames(Machine&, void* state, const MachineEvent& event) {
  if (event.kind == MachineEventKind::FRAME) ++static_cast<PlayOutcome*>(state)->frames_decoded;
}

bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write, and a failed final
  // flush counts as failure.
  return std::fclose(file) == 0 && written;
}

bool guard_intact(const uint8_t* guard) {
  return std::all_of(guard, guard + SURFACE_GUARD_BYTES,
                     [](uint8_t b) { return b == SURFACE_GUARD; });
}

void play_on_machine(const std::string& path, const PlayBounds& bounds, PlayOutcome& outcome) {
  PlaybackDevices devices{};
  outcome.open_result = open_playback_devices(devices);
  // On this path the pixels and both DAC copies stay empty and guards_intact keeps its initial
  // true.
  if (outcome.open_result < 0) return;
  Machine& machine = current_machine();
  const MachineTime start = machine_now(machine);
  outcome.dac_before.assign(machine.dac.rgb, machine.dac.rgb + sizeof machine.dac.rgb);

  // The picture goes to memory of our own, fenced on both sides.
  const size_t picture = static_cast<size_t>(devices.display.width) * devices.display.height;
  std::vector<uint8_t> fenced(picture + 2 * SURFACE_GUARD_BYTES, SURFACE_GUARD);
  std::fill_n(fenced.begin() + SURFACE_GUARD_BYTES, picture, SURFACE_BACKGROUND);
  DisplaySurface screen = devices.display;
  devices.display.pixels = fenced.data() + SURFACE_GUARD_BYTES;

  FlicReader reader{};
  // Reuses open_result, so a negative value can come from the devices or from the flic.
  outcome.open_result = open_flic_source_at(&reader, path.c_str(), STAND_IN_IMAGE_BYTES);
  if (outcome.open_result >= 0) {
    outcome.header_frames = reader.header.frames;
    // header_frames is already stored: a header of 4000 with a cap of 10 still reports 4000. The
    // cast loses nothing, since the cap is below a 16-bit count here.
    if (bounds.max_frames != 0 && reader.header.frames > bounds.max_frames) {
      reader.header.frames = static_cast<uint16_t>(bounds.max_frames);
    }
    center_flic_on_surface(reader, devices.display);
    outcome.play_result = play_flic_once(reader, devices);
    close_flic_source(reader);
  }

  outcome.guards_intact =
      guard_intact(fenced.data()) && guard_intact(fenced.data() + SURFACE_GUARD_BYTES + picture);
  outcome.pixels.assign(fenced.begin() + SURFACE_GUARD_BYTES,
                        fenced.begin() + SURFACE_GUARD_BYTES + static_cast<long>(picture));
  outcome.dac_after.assign(machine.dac.rgb, machine.dac.rgb + sizeof machine.dac.rgb);
  // Closing must get the surface that opening supplied, not the local buffer.
  devices.display = screen;
  close_playback_devices(devices);
  outcome.machine_ms = ms_from_clocks(machine_now(machine) - start);
}

}  // namespace

std::vector<uint8_t> program_file_bytes(const uint8_t* flic, size_t size) {
  std::vector<uint8_t> bytes(STAND_IN_IMAGE_BYTES + size, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // memcpy must not be given a null pointer, even for zero bytes.
  if (size != 0) std::memcpy(bytes.data() + STAND_IN_IMAGE_BYTES, flic, size);
  return bytes;
}

PlayOutcome play_program_file(const std::string& path, const uint8_t* flic, size_t size,
                              const PlayBounds& bounds) {
  PlayOutcome outcome{};
  if (!write_whole_file(path, program_file_bytes(flic, size))) {
    outcome.open_result = RESULT_OPEN_FAILED;
    return outcome;
  }
  MachineConfig config = default_machine_config();
  config.memory_bytes = bounds.memory_bytes;
  config.program_path = path;
  Machine* machine = create_machine(config);
  machine->frontend = Frontend{};
  machine->frontend.state = &outcome;
  machine->frontend.on_event = count_frames;
  KeyScript keys{};
  attach_key_script(*machine, keys);
  add_scripted_key(keys, ScriptedKey{false, clocks_from_ms(bounds.key_at_ms), ENTER_KEY});
  Machine* previous = make_machine_current(machine);
  play_on_machine(path, bounds, outcome);
  // Done before the destroy, so that the current machine is not left pointing at a destroyed one.
  make_machine_current(previous);
  destroy_machine(machine);
  return outcome;
}

uint64_t fnv1a(const uint8_t* bytes, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

uint64_t outcome_hash(const PlayOutcome& outcome) {
  // The picture's hash is the starting value for the DAC's, so the order of the two matters.
  const uint64_t h = fnv1a(outcome.pixels.data(), outcome.pixels.size());
  return fnv1a(outcome.dac_after.data(), outcome.dac_after.size(), h);
}
