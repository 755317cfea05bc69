#pragma once
// Asking the terminal what it can draw, and taking its answers out of the input so that none
// reaches the keyboard or the screen.
//
//   query                                  answer
//   ESC _ G i=31,s=1,v=1,a=q,t=d,f=24;AAAA ESC \   ESC _ G i=31;OK ESC \    kitty graphics
//   CSI 16 t                               CSI 6 ; height ; width t       cell size in pixels
//   CSI 14 t                               CSI 4 ; height ; width t       text area in pixels
//   CSI ? 1 ; 1 ; 0 S                      CSI ? 1 ; 0 ; registers S      sixel colour registers
//   CSI ? 2 ; 1 ; 0 S                      CSI ? 2 ; 0 ; width ; height S largest sixel image
//   CSI c                                  CSI ? 6x ; attributes c       4 among them: sixel
//
// The device attributes go last: every terminal answers them, and in order, so once they are
// in, so is every answer the terminal is going to give. Other DCS and APC strings and DECRQM
// answers are taken out too, whoever asked for them.
#include <cstddef>
#include <cstdint>
#include <string>

struct TerminalAnswers {
  bool attributes;  // the device attributes came: nothing more is coming
  bool sixel;
  bool kitty;
  int cell_width;  // 0 when not said
  int cell_height;
  int text_width;
  int text_height;
  int colour_registers;
  int sixel_width;
  int sixel_height;
};

enum class AnswerMatch : uint8_t {
  NONE,     // the bytes do not begin with an answer
  PARTIAL,  // they may begin one that has not all come yet
  ANSWER,   // `length` bytes are an answer, recorded
};

struct AnswerScan {
  AnswerMatch match;
  size_t length;
};

// A cell size beyond this is no terminal's: an answer that says one is taken as none, and the
// picture falls back to what the other answers (or half blocks) allow.
constexpr int TERMINAL_CELL_MAX_PIXELS = 512;

// Whether `width` x `height` pixels can be a terminal's cell (1 to TERMINAL_CELL_MAX_PIXELS).
bool usable_cell_size(int width, int height);

// The image id of the kitty query.
constexpr int KITTY_QUERY_ID = 31;
// The cell size alone, asked again after a resize.
constexpr char TERMINAL_CELL_SIZE_QUERY[] = "\x1b[16t";

// All the queries, in one string to write at once; the kitty query only with `ask_kitty` (a
// multiplexer places no kitty images, and screen would show the query as its status line).
std::string terminal_queries(bool ask_kitty);

// Whether `bytes` begin with an answer; an answer is recorded into `answers`.
AnswerScan match_terminal_answer(const uint8_t* bytes, size_t size, TerminalAnswers& answers);

// Takes the answers from the start of `pending` on, recording them into `answers`, and moves
// every other byte to `typed`; a beginning that may still become an answer stays in `pending`
// for the next read to finish.
void take_terminal_answers(std::string& pending, TerminalAnswers& answers, std::string& typed);

// Writes the queries to `out_fd` and reads `in_fd` (raw, non-blocking) until the device
// attributes come or `timeout_ms` passes. Bytes that are not answers (keys typed meanwhile)
// are appended to `typed`.
TerminalAnswers ask_terminal(int in_fd, int out_fd, int timeout_ms, bool ask_kitty, std::string& typed);
