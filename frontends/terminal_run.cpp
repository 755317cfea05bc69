#include "frontends/terminal_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frontends/final_screen.h"
#include "frontends/terminal_colour.h"
#include "frontends/terminal_frontend.h"
#include "frontends/terminal_session.h"
#include "platform/program_path.h"
#include "platform/scheduler.h"

namespace {

// Long enough for a terminal across a slow link; the device attributes end the wait as soon
// as they come, so only a terminal that answers nothing at all waits this long.
constexpr int QUERY_TIMEOUT_MS = 500;

// The cell size in pixels, from the best answer there is: the cell size itself, else the text
// area over the cells, else what the kernel's window size says; each only when it is a size a
// cell can have, and none (0) when none is.
void cell_size_from(const TerminalAnswers& a, const TerminalSize& size, int* width, int* height) {
  *width = a.cell_width;
  *height = a.cell_height;
  if (!usable_cell_size(*width, *height) && a.text_width > 0 && a.text_height > 0) {
    *width = a.text_width / size.columns;
    *height = a.text_height / size.rows;
  }
  if (!usable_cell_size(*width, *height)) {
    *width = size.cell_width;
    *height = size.cell_height;
  }
  if (!usable_cell_size(*width, *height)) {
    *width = 0;
    *height = 0;
  }
}

// Asks the terminal what it draws and sets the picture up for it; keys typed meanwhile wait in
// the input for the program.
void set_up_pixels(const Machine& machine, TerminalFrontend& t, bool forced, TerminalGraphics forced_kind) {
  if (forced && forced_kind == TerminalGraphics::BLOCKS) return;
  bool multiplexer = inside_multiplexer(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"));
  std::string typed;
  TerminalAnswers answers =
      ask_terminal(STDIN_FILENO, STDOUT_FILENO, QUERY_TIMEOUT_MS, !multiplexer, typed);
  size_t keep = std::min(typed.size(), sizeof t.input);
  std::memcpy(t.input, typed.data(), keep);
  t.input_count = keep;
  t.input_since_ns = host_now_ns(machine);
  int cw = 0, ch = 0;
  cell_size_from(answers, t.size, &cw, &ch);
  TerminalGraphics kind = forced ? forced_kind : choose_terminal_graphics(answers, multiplexer, cw, ch);
  if (kind == TerminalGraphics::BLOCKS) return;
  if (cw <= 0 || ch <= 0) {
    // Asked for pixels by name on a terminal that gives no size: the commonest cell.
    cw = 10;
    ch = 20;
  }
  t.size.cell_width = cw;
  t.size.cell_height = ch;
  t.pixels.kind = kind;
  t.pixels.cell_width = cw;
  t.pixels.cell_height = ch;
  if (kind == TerminalGraphics::SIXEL) {
    t.pixels.limit_width = answers.sixel_width;
    t.pixels.limit_height = answers.sixel_height;
  }
  place_terminal_pixels(t.pixels, t.size.columns, t.size.rows);
  // Every way out takes the picture off the screen first, so nothing of it stays over the text,
  // and homes the cursor, so that on a terminal without an alternate screen the credits start
  // on a line of their own.
  std::string leave;
  if (kind == TerminalGraphics::KITTY) append_kitty_delete(KITTY_PICTURE_ID, leave);
  leave += "\x1b[2J\x1b[H";
  set_terminal_leave_extra(leave.c_str());
}

}  // namespace

int run_in_terminal(Machine& machine, const ProgramSpec& program, int argc, char** argv,
                    const LaunchOptions& options) {
  if (terminal_kind(std::getenv("TERM"), nullptr).dumb) {
    std::fprintf(stderr, "%s: TERM is dumb: the terminal cannot show the picture\n", program_name());
    return -1;
  }
  const char* graphics = std::getenv("GLIMMERHOLD_TERMINAL_GRAPHICS");
  bool forced = graphics != nullptr && graphics[0] != '\0';
  TerminalGraphics forced_kind = TerminalGraphics::BLOCKS;
  // The launch has refused a name that is none of them.
  if (forced && !parse_terminal_graphics(graphics, &forced_kind)) forced = false;
  if (!open_terminal_session()) return -1;
  std::unique_ptr<TerminalFrontend> terminal(new TerminalFrontend());
  machine.frontend = terminal_frontend(*terminal);
  set_up_pixels(machine, *terminal, forced, forced_kind);
  paint_terminal_now(machine, *terminal);
  int status = run_machine_program(machine, program, argc, argv);
  machine.frontend = Frontend{};
  close_terminal_session();
  set_terminal_leave_extra("");
  // Back on the normal screen: the last text screen stays there, the prompt comes below it.
  if (options.print_final_screen) print_final_screen(machine);
  return status;
}
