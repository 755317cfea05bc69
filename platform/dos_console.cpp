// The console's ANSI driver and its character input. Characters are written the way the BIOS
// teletype writes them: they keep the attribute of the cell they land in, unless an ESC[...m
// sequence has chosen a colour.
#include "platform/dos_console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace {

// Each cell is two bytes, the character and then its attribute. The range is not checked here, so
// callers must keep row below TEXT_ROWS and column below TEXT_COLUMNS.
uint8_t* cell(Machine& machine, int row, int column) {
  return machine.vga.memory + TEXT_MEMORY_OFFSET + (row * TEXT_COLUMNS + column) * 2;
}

// The new bottom row is filled with blanks that take the attribute found in the old bottom row at
// the cursor's column, so a coloured background carries on. That attribute has to be read before
// the loop overwrites the row.
void scroll_up(Machine& machine) {
  uint8_t* text = machine.vga.memory + TEXT_MEMORY_OFFSET;
  uint8_t fill = cell(machine, TEXT_ROWS - 1, machine.vga.cursor_column)[1];
  std::memmove(text, text + TEXT_COLUMNS * 2, (TEXT_ROWS - 1) * TEXT_COLUMNS * 2);
  for (int c = 0; c < TEXT_COLUMNS; ++c) {
    uint8_t* p = cell(machine, TEXT_ROWS - 1, c);
    p[0] = ' ';
    p[1] = fill;
  }
}

// On the last row the text moves up and the cursor stays where it is. The column is left alone,
// since returning to column 0 is the carriage return's work.
void line_feed(Machine& machine) {
  if (machine.vga.cursor_row + 1 >= TEXT_ROWS) {
    scroll_up(machine);
  } else {
    machine.vga.cursor_row++;
  }
}

void teletype(Machine& machine, uint8_t ch) {
  VgaState& vga = machine.vga;
  switch (ch) {
    case 0x07: return;  // bell
    case 0x08:
      // Backspace only moves the cursor; the character there stays, and at column 0 nothing
      // happens.
      if (vga.cursor_column > 0) vga.cursor_column--;
      return;
    case 0x0A: line_feed(machine); return;
    case 0x0D: vga.cursor_column = 0; return;
    default: break;
  }
  uint8_t* p = cell(machine, vga.cursor_row, vga.cursor_column);
  p[0] = ch;
  // A negative sgr_attribute means no colour was chosen, so the cell's attribute byte is left as
  // it was.
  if (machine.dos_console.ansi.sgr_attribute >= 0) p[1] = static_cast<uint8_t>(machine.dos_console.ansi.sgr_attribute);
  // The wrap comes at once, not at the next character, so writing the bottom right cell scrolls
  // the screen. The column is set to 0 first, which makes scroll_up take its fill attribute from
  // column 0.
  if (++vga.cursor_column >= TEXT_COLUMNS) {
    vga.cursor_column = 0;
    line_feed(machine);
  }
}

// A number that is 0 counts as missing, so ESC[0A moves up one row just as ESC[A does.
int param(const AnsiState& ansi, int index, int fallback) {
  if (index >= ansi.param_count || ansi.params[index] <= 0) return fallback;
  return ansi.params[index];
}

int clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

void select_graphic_rendition(Machine& machine) {
  // ANSI numbers colours with red as 1 and blue as 4, while the PC attribute has blue as 1 and red
  // as 4; the table swaps those two bits.
  static const uint8_t ANSI_TO_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  AnsiState& ansi = machine.dos_console.ansi;
  // The codes change the current attribute from left to right. Starting at 0x07, ESC[1;33;44m
  // gives 0x0F, then 0x0E, then 0x1E.
  int attribute = ansi.sgr_attribute >= 0 ? ansi.sgr_attribute : 0x07;
  // ESC[m without numbers runs the loop once with code 0. A reset leaves 0x07 selected, not -1, so
  // later characters no longer keep the attribute of their cell.
  int count = ansi.param_count == 0 ? 1 : ansi.param_count;
  for (int i = 0; i < count; ++i) {
    int p = i < ansi.param_count ? ansi.params[i] : 0;
    if (p == 0) attribute = 0x07;
    else if (p == 1) attribute |= 0x08;
    else if (p == 5) attribute |= 0x80;
    else if (p == 7) attribute = ((attribute & 0x07) << 4) | ((attribute >> 4) & 0x07) | (attribute & 0x88);
    else if (p >= 30 && p <= 37) attribute = (attribute & 0xF8) | ANSI_TO_PC[p - 30];
    else if (p >= 40 && p <= 47) attribute = (attribute & 0x8F) | (ANSI_TO_PC[p - 40] << 4);
  }
  ansi.sgr_attribute = attribute;
}

// Both ends are included and the range runs in reading order: the first row starts at from_col,
// the last stops at to_col, and rows between are cleared in full.
void erase(Machine& machine, int from_row, int from_col, int to_row, int to_col) {
  int attribute = machine.dos_console.ansi.sgr_attribute >= 0 ? machine.dos_console.ansi.sgr_attribute : 0x07;
  for (int r = from_row; r <= to_row; ++r) {
    int c0 = r == from_row ? from_col : 0;
    int c1 = r == to_row ? to_col : TEXT_COLUMNS - 1;
    for (int c = c0; c <= c1; ++c) {
      uint8_t* p = cell(machine, r, c);
      p[0] = ' ';
      p[1] = static_cast<uint8_t>(attribute);
    }
  }
}

void control_sequence(Machine& machine, uint8_t final) {
  VgaState& vga = machine.vga;
  const AnsiState& ansi = machine.dos_console.ansi;
  // Moves are worked out on int copies, which may go below 0 or past the edge until the clamp at
  // the end.
  int row = vga.cursor_row;
  int col = vga.cursor_column;
  switch (final) {
    case 'H':
    case 'f':
      row = param(ansi, 0, 1) - 1;
      col = param(ansi, 1, 1) - 1;
      break;
    case 'A': row -= param(ansi, 0, 1); break;
    case 'B': row += param(ansi, 0, 1); break;
    case 'C': col += param(ansi, 0, 1); break;
    case 'D': col -= param(ansi, 0, 1); break;
    case 'J':
      // Only parameter 2 clears; any other J sequence leaves the screen and cursor as they are.
      if (ansi.param_count > 0 && ansi.params[0] == 2) {
        erase(machine, 0, 0, TEXT_ROWS - 1, TEXT_COLUMNS - 1);
        row = col = 0;
      }
      break;
    case 'K': erase(machine, row, col, row, TEXT_COLUMNS - 1); break;
    case 'm': select_graphic_rendition(machine); break;
    default: break;
  }
  // Clamping has to come before the narrowing to 8 bits, or a row of -1 would turn into 255.
  vga.cursor_row = static_cast<uint8_t>(clamp(row, 0, TEXT_ROWS - 1));
  vga.cursor_column = static_cast<uint8_t>(clamp(col, 0, TEXT_COLUMNS - 1));
}

// The phase and numbers live in the machine, so a sequence may be split between two writes and
// still be understood.
void ansi_byte(Machine& machine, uint8_t ch) {
  AnsiState& ansi = machine.dos_console.ansi;
  if (ansi.phase == 0) {
    if (ch == 0x1B) {
      ansi.phase = 1;
    } else {
      teletype(machine, ch);
    }
  } else if (ansi.phase == 1) {
    if (ch == '[') {
      ansi.phase = 2;
      ansi.param_count = 0;
      std::memset(ansi.params, 0, sizeof ansi.params);
    } else {
      // ESC without a bracket starts no sequence, so both bytes go to the screen as characters.
      ansi.phase = 0;
      teletype(machine, 0x1B);
      teletype(machine, ch);
    }
  } else if (ch >= '0' && ch <= '9') {
    if (ansi.param_count == 0) ansi.param_count = 1;
    int& p = ansi.params[ansi.param_count - 1];
    // Digits stop counting once the value reaches 1000, so it never exceeds 9999 and cannot
    // overflow.
    if (p < 1000) p = p * 10 + (ch - '0');
  } else if (ch == ';') {
    if (ansi.param_count == 0) ansi.param_count = 1;
    // After eight numbers a further semicolon opens no new one, which keeps the index inside
    // params.
    if (ansi.param_count < 8) ansi.params[ansi.param_count++] = 0;
  } else {
    ansi.phase = 0;
    control_sequence(machine, ch);
  }
}

}  // namespace

void dos_console_reset(Machine& machine) {
  machine.dos_console = DosConsole{};
  // Zero would be a real attribute and a real scan value, so "none" has to be set to -1 explicitly
  // in both fields.
  machine.dos_console.ansi.sgr_attribute = -1;
  machine.dos_console.pending_scan = -1;
}

void dos_console_write(Machine& machine, const char* bytes, size_t size) {
  constexpr size_t PIECE = 2048;
  // Twice the piece size covers the worst case, a piece made of newlines alone.
  char translated[PIECE * 2];
  for (size_t done = 0; done < size; done += PIECE) {
    size_t end = size - done < PIECE ? size : done + PIECE;
    size_t n = 0;
    for (size_t i = done; i < end; ++i) {
      if (bytes[i] == '\n') translated[n++] = '\r';
      translated[n++] = bytes[i];
    }
    // The front-end gets the bytes after newline translation, one event for each piece, before
    // they reach the screen.
    machine_emit(machine, MachineEventKind::CONSOLE, 0, reinterpret_cast<const uint8_t*>(translated), n);
    for (size_t i = 0; i < n; ++i) ansi_byte(machine, static_cast<uint8_t>(translated[i]));
  }
}

int dos_printf(const char* format, ...) {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  char text[4096];
  va_list args;
  va_start(args, format);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): va_start is just above
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return length;
  // Text beyond 4095 bytes is cut, yet the return value is still the full formatted length.
  size_t size = static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
  dos_console_write(machine, text, size);
  return length;
}

uint8_t dos_read_char_no_echo() {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  // The second half of an extended key is handed out before the keyboard buffer is asked for
  // another key.
  if (machine.dos_console.pending_scan >= 0) {
    uint8_t scan = static_cast<uint8_t>(machine.dos_console.pending_scan);
    machine.dos_console.pending_scan = -1;
    return scan;
  }
  uint16_t code = bios_read_key();
  uint8_t ch = static_cast<uint8_t>(code & 0xFF);
  if (code == 0x0000 || ch == 0x03) {
    // Ctrl+Break or Ctrl+C: DOS echoes ^C and ends the program through INT 23h.
    dos_console_write(machine, "^C\n", 3);
    machine_halt(machine, BREAK_EXIT_STATUS);
  }
  // A low byte of 0 or 0xE0 marks an extended key. Code 0x4800 returns 0 now and 0x48 on the next
  // call.
  if (ch == 0x00 || ch == 0xE0) {
    machine.dos_console.pending_scan = code >> 8;
    return 0;
  }
  return ch;
}

uint8_t dos_input_status() {
  Machine& machine = current_machine();
  machine_charge(machine, SERVICE_CALL_CLOCKS);
  // A scan code still owed counts as waiting input, so a program that polls between the two halves
  // will fetch it.
  if (machine.dos_console.pending_scan >= 0) return 0xFF;
  if (bios_key_waiting(nullptr)) return 0xFF;
  return 0x00;
}
