// The DAC's index state machine. A whole palette written in a row from entry 0 is one event for
// the recorder, however the program set the index on the way.
#include "platform/vga_dac.h"

#include "base/pc.h"
#include "platform/machine.h"
#include "platform/ports.h"

namespace {

constexpr uint16_t NO_RUN = 0xFFFF;

void emit_palette(Machine& machine) {
  machine_emit(machine, MachineEventKind::DAC, 0, machine.dac.rgb, sizeof machine.dac.rgb);
}

// True when the write completed a whole palette: the front-end has seen it, and its hooks may
// have changed what the machine does next.
bool write_data(Machine& machine, uint8_t value) {
  VgaDac& dac = machine.dac;
  dac.rgb[dac.write_index * 3 + dac.write_component] = value & 0x3F;
  if (++dac.write_component < 3) return false;
  dac.write_component = 0;
  dac.write_index = static_cast<uint8_t>(dac.write_index + 1);
  if (dac.run_entries == NO_RUN) return false;
  if (++dac.run_entries < 256) return false;
  dac.run_entries = 0;
  emit_palette(machine);
  return true;
}

// Setting the index to the entry that comes next anyway continues a whole-palette load:
// the flic's palette writers set it before every entry.
bool continues_run(const VgaDac& dac, uint8_t value) {
  return dac.run_entries != NO_RUN && dac.write_component == 0 && value == dac.write_index &&
         dac.run_entries != 0;
}

void set_write_index(VgaDac& dac, uint8_t value) {
  bool continues = continues_run(dac, value);
  dac.write_index = value;
  dac.write_component = 0;
  dac.reading = false;
  if (!continues) dac.run_entries = value == 0 ? 0 : NO_RUN;
}

uint8_t read_data(Machine& machine) {
  VgaDac& dac = machine.dac;
  uint8_t value = dac.rgb[dac.read_index * 3 + dac.read_component];
  if (++dac.read_component == 3) {
    dac.read_component = 0;
    dac.read_index = static_cast<uint8_t>(dac.read_index + 1);
  }
  return value;
}

uint8_t dac_read(Machine& machine, uint16_t port) {
  switch (port) {
    case VGA_DAC_READ_INDEX: return machine.dac.reading ? 0x03 : 0x00;
    case VGA_DAC_WRITE_INDEX: return machine.dac.write_index;
    case VGA_DAC_DATA: return read_data(machine);
    default: return 0xFF;
  }
}

void dac_write(Machine& machine, uint16_t port, uint8_t value) {
  VgaDac& dac = machine.dac;
  switch (port) {
    case VGA_DAC_READ_INDEX:
      dac.read_index = value;
      dac.read_component = 0;
      dac.reading = true;
      break;
    case VGA_DAC_WRITE_INDEX: set_write_index(dac, value); break;
    case VGA_DAC_DATA: write_data(machine, value); break;
    default: break;
  }
}

// One entry as port_out makes its four writes: each a bus cycle, a service point, then the DAC
// takes the byte.
void serviced_entry(Machine& machine, const uint8_t values[4]) {
  machine_charge(machine, PORT_ACCESS_CLOCKS);
  set_write_index(machine.dac, values[0]);
  for (int c = 1; c < 4; ++c) {
    machine_charge(machine, PORT_ACCESS_CLOCKS);
    write_data(machine, values[c]);
  }
}

// The same where the service points would do nothing. True when the front-end saw a whole
// palette.
bool quiet_entry(Machine& machine, const uint8_t values[4]) {
  machine.clock.now += 4 * PORT_ACCESS_CLOCKS;
  set_write_index(machine.dac, values[0]);
  write_data(machine, values[1]);
  write_data(machine, values[2]);
  // A whole palette's event carries the time of its last write, the entry's fourth access.
  return write_data(machine, values[3]);
}

// Entries after the first of a quiet stretch: each sets the index to the entry the last one
// left it at, with no component pending, so each continues the state the one before left.
// Stores up to `count` of them in a row, stopping before one that could start or complete a
// whole palette (the index reaching 0, a run from 0 reaching its 256th entry); returns how many.
int quiet_entries_in_a_row(Machine& machine, const uint8_t* triples, int count, uint8_t shift) {
  VgaDac& dac = machine.dac;
  if (dac.write_index == 0) return 0;
  // Inside a run from 0 the index is the run's length; outside one, the stretch ends at entry 0.
  const int room = dac.run_entries == NO_RUN ? 256 - dac.write_index : 255 - dac.write_index;
  const int n = count < room ? count : room;
  uint8_t* rgb = dac.rgb + dac.write_index * 3;
  // The two shifts the flic's colour chunks use as constants, so the loops run in vector
  // registers.
  if (shift == 0) {
    for (int j = 0; j < 3 * n; ++j) rgb[j] = triples[j] & 0x3F;
  } else if (shift == 2) {
    for (int j = 0; j < 3 * n; ++j) rgb[j] = static_cast<uint8_t>(triples[j] >> 2);
  } else {
    for (int j = 0; j < 3 * n; ++j) rgb[j] = static_cast<uint8_t>((triples[j] >> shift) & 0x3F);
  }
  dac.write_index = static_cast<uint8_t>(dac.write_index + n);
  if (dac.run_entries != NO_RUN) dac.run_entries = static_cast<uint16_t>(dac.run_entries + n);
  machine.clock.now += static_cast<MachineTime>(n) * 4 * PORT_ACCESS_CLOCKS;
  return n;
}

// A run of entries whose accesses all come before anything would happen, from an entry other
// than 0 that continues no whole-palette load and up to entry 255 at most: each entry's index
// write leaves no load going, so the entries only store, as a colour chunk's short runs mostly
// do.
bool is_plain_run(const Machine& machine, uint8_t first, int count, MachineTime horizon) {
  const MachineTime now = machine.clock.now;
  return count > 0 && first != 0 && first + count <= 256 && !continues_run(machine.dac, first) &&
         horizon > now && (horizon - now - 1) / (4 * PORT_ACCESS_CLOCKS) >= static_cast<uint64_t>(count);
}

void store_plain_run(Machine& machine, uint8_t first, const uint8_t* triples, int count,
                     uint8_t shift) {
  VgaDac& dac = machine.dac;
  uint8_t* rgb = dac.rgb + first * 3;
  // The two shifts the flic's colour chunks use as constants.
  if (shift == 2) {
    for (int j = 0; j < 3 * count; ++j) rgb[j] = static_cast<uint8_t>(triples[j] >> 2);
  } else if (shift == 0) {
    for (int j = 0; j < 3 * count; ++j) rgb[j] = triples[j] & 0x3F;
  } else {
    for (int j = 0; j < 3 * count; ++j) rgb[j] = static_cast<uint8_t>((triples[j] >> shift) & 0x3F);
  }
  dac.write_index = static_cast<uint8_t>(first + count);
  dac.write_component = 0;
  dac.reading = false;
  dac.run_entries = NO_RUN;
  machine.clock.now += static_cast<MachineTime>(count) * 4 * PORT_ACCESS_CLOCKS;
}

// Whole entries of data writes from up to `count` bytes, from an entry's first component on,
// stopping before the index wraps to 0 and before the entry that would complete a whole
// palette; returns how many bytes were stored.
int quiet_data_in_a_row(Machine& machine, const uint8_t* values, int count) {
  VgaDac& dac = machine.dac;
  if (dac.write_component != 0) return 0;
  int n = count / 3;
  const int room = 256 - dac.write_index;
  if (n > room) n = room;
  if (dac.run_entries != NO_RUN && n > 255 - dac.run_entries) n = 255 - dac.run_entries;
  if (n <= 0) return 0;
  uint8_t* rgb = dac.rgb + dac.write_index * 3;
  for (int j = 0; j < 3 * n; ++j) rgb[j] = values[j] & 0x3F;
  dac.write_index = static_cast<uint8_t>(dac.write_index + n);
  if (dac.run_entries != NO_RUN) dac.run_entries = static_cast<uint16_t>(dac.run_entries + n);
  machine.clock.now += static_cast<MachineTime>(3 * n) * PORT_ACCESS_CLOCKS;
  return 3 * n;
}

// Loads a run of entries. `horizon` is what machine_quiet_before gave after the last access
// that could have moved it (a service point, a whole palette the front-end saw) and is kept so:
// entries that only store into the DAC leave it where it is, so a batch of runs shares it.
void load_entries(Machine& machine, uint8_t first, const uint8_t* triples, int count,
                  uint8_t shift, MachineTime& horizon) {
  constexpr MachineTime ENTRY_CLOCKS = 4 * PORT_ACCESS_CLOCKS;
  int i = 0;
  while (i < count) {
    // Whole entries whose accesses all come before anything would happen at a service point.
    // Only an entry's last write reaches the front-end, after its service point; then the
    // horizon is looked at again.
    const MachineTime now = machine.clock.now;
    const uint64_t quiet = horizon > now ? (horizon - now - 1) / ENTRY_CLOCKS : 0;
    const int end = quiet < static_cast<uint64_t>(count - i) ? i + static_cast<int>(quiet) : count;
    uint8_t values[4];
    auto take = [&]() {
      values[0] = static_cast<uint8_t>(first + i);
      for (int c = 0; c < 3; ++c) values[c + 1] = static_cast<uint8_t>(triples[c] >> shift);
      triples += 3;
      ++i;
    };
    if (end == i) {
      take();
      serviced_entry(machine, values);
      horizon = machine_quiet_before(machine);
      continue;
    }
    while (i < end) {
      take();
      if (quiet_entry(machine, values)) {
        horizon = machine_quiet_before(machine);
        break;
      }
      const int stored = quiet_entries_in_a_row(machine, triples, end - i, shift);
      triples += 3 * stored;
      i += stored;
    }
  }
}

}  // namespace

void port_out_dac_entries(uint8_t first, const uint8_t* triples, int count, uint8_t shift) {
  Machine& machine = current_machine();
  MachineTime horizon = machine_quiet_before(machine);
  load_entries(machine, first, triples, count, shift, horizon);
}

void port_out_dac_runs(const DacEntryRun* runs, int count, uint8_t shift) {
  Machine& machine = current_machine();
  MachineTime horizon = machine_quiet_before(machine);
  for (int r = 0; r < count; ++r) {
    const DacEntryRun& run = runs[r];
    if (is_plain_run(machine, run.first, run.count, horizon)) {
      store_plain_run(machine, run.first, run.triples, run.count, shift);
    } else {
      load_entries(machine, run.first, run.triples, run.count, shift, horizon);
    }
  }
}

void port_out_dac_data(const uint8_t* values, int count) {
  Machine& machine = current_machine();
  int i = 0;
  while (i < count) {
    // As for the entries: the writes whose accesses all come before anything would happen, and
    // the horizon looked at again after one that completed a whole palette.
    const MachineTime now = machine.clock.now;
    const MachineTime quiet_before = machine_quiet_before(machine);
    const uint64_t quiet = quiet_before > now ? (quiet_before - now - 1) / PORT_ACCESS_CLOCKS : 0;
    const int end = quiet < static_cast<uint64_t>(count - i) ? i + static_cast<int>(quiet) : count;
    if (end == i) {
      machine_charge(machine, PORT_ACCESS_CLOCKS);
      write_data(machine, values[i++]);
      continue;
    }
    while (i < end) {
      const int stored = quiet_data_in_a_row(machine, values + i, end - i);
      i += stored;
      if (stored > 0 || i == end) continue;
      machine.clock.now += PORT_ACCESS_CLOCKS;
      if (write_data(machine, values[i++])) break;
    }
  }
}

void vga_dac_install(Machine& machine) {
  install_port_handler(machine, {VGA_DAC_READ_INDEX, VGA_DAC_DATA, dac_read, dac_write});
}

void vga_dac_reset(Machine& machine) { machine.dac = VgaDac{}; }

void vga_dac_loaded_by_bios(Machine& machine) {
  VgaDac& dac = machine.dac;
  dac.write_index = 0;
  dac.write_component = 0;
  dac.read_index = 0;
  dac.read_component = 0;
  dac.reading = false;
  emit_palette(machine);
}
