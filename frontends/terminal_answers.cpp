/*
 * Asks the terminal what it can do and separates its replies from the keys typed meanwhile.
 * ask_terminal writes the queries, then reads into a pending buffer that take_terminal_answers
 * scans after each read; match_terminal_answer chooses a parser by the byte after ESC, and the
 * record functions fill TerminalAnswers. An unfinished sequence stays pending until more bytes
 * arrive, and the device attributes end the wait before the timeout.
 */
#include "frontends/terminal_answers.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/real_time.h"

namespace {

constexpr uint8_t ESC = 0x1B;
// An answer longer than this is not one of ours: the bytes go on as keys.
constexpr size_t LONGEST_ANSWER = 256;
constexpr int MAX_PARAMETERS = 8;

struct Csi {
  char marker;        // '?', '>' or 0
  char intermediate;  // '$' or 0
  char final;
  int count;
  int values[MAX_PARAMETERS];
};

// "ESC [" .. final: NONE when it is no CSI at all, PARTIAL when cut short.
AnswerMatch read_csi(const uint8_t* bytes, size_t size, Csi& csi, size_t& length) {
  csi = Csi{};
  size_t i = 2;
  if (i < size && (bytes[i] == '?' || bytes[i] == '>' || bytes[i] == '=')) csi.marker = char(bytes[i++]);
  bool digits = false;
  for (; i < size && i < LONGEST_ANSWER; ++i) {
    uint8_t b = bytes[i];
    if (b >= '0' && b <= '9') {
      // The first digit after a separator opens a new parameter, so "6;16;8" ends with count 3 and
      // the values 6, 16 and 8.
      if (!digits && csi.count < MAX_PARAMETERS) csi.values[csi.count++] = 0;
      digits = true;
      int& v = csi.values[csi.count - 1];
      // Digits are dropped once the value reaches 100000, so it stays below 1000000 and a long run
      // of digits cannot overflow it.
      if (v < 100000) v = v * 10 + (b - '0');
    } else if (b == ';') {
      // A separator with no digits before it stands for a 0: ";5" reads as 0 and 5.
      if (!digits && csi.count < MAX_PARAMETERS) csi.values[csi.count++] = 0;
      digits = false;
    } else if (b >= 0x20 && b <= 0x2F) {
      csi.intermediate = char(b);
    } else if (b >= 0x40 && b <= 0x7E) {
      csi.final = char(b);
      length = i + 1;
      return AnswerMatch::ANSWER;
    } else {
      return AnswerMatch::NONE;
    }
  }
  // Running out of bytes below the limit means the rest may still come; at the limit, waiting any
  // longer would hold back keys.
  return i >= LONGEST_ANSWER ? AnswerMatch::NONE : AnswerMatch::PARTIAL;
}

// Records a CSI answer; false when the sequence is something else (a key).
bool record_csi(const Csi& c, TerminalAnswers& a) {
  if (c.marker == '?' && c.final == 'c' && c.intermediate == 0) {
    a.attributes = true;
    // The first value is the terminal's class, not an attribute, so the search starts at the
    // second: "?62;4c" sets sixel.
    for (int i = 1; i < c.count; ++i) {
      if (c.values[i] == 4) a.sixel = true;
    }
    return true;
  }
  if (c.marker == '>' && c.final == 'c') return true;  // secondary attributes
  if (c.marker == 0 && c.final == 't' && c.count == 3 && c.intermediate == 0) {
    if (c.values[0] == 6) {
      // The reply gives height before width, so "6;16;8t" is a cell 8 wide and 16 high. An
      // unusable size clears both fields, so that no earlier size or half of this one remains.
      bool usable = usable_cell_size(c.values[2], c.values[1]);
      a.cell_height = usable ? c.values[1] : 0;
      a.cell_width = usable ? c.values[2] : 0;
      return true;
    }
    if (c.values[0] == 4) {
      a.text_height = c.values[1];
      a.text_width = c.values[2];
      return true;
    }
    return c.values[0] == 8;  // text area in cells
  }
  if (c.marker == '?' && c.final == 'S' && c.intermediate == 0 && c.count >= 3) {
    // The second value is the status, 0 for success. A refusal is still taken out of the input but
    // changes no field.
    bool ok = c.values[1] == 0;
    if (c.values[0] == 1 && ok) a.colour_registers = c.values[2];
    if (c.values[0] == 2 && ok && c.count >= 4) {
      a.sixel_width = c.values[2];
      a.sixel_height = c.values[3];
    }
    return true;
  }
  return c.marker == '?' && c.final == 'y' && c.intermediate == '$';  // a mode's state
}

// A string "ESC x ... ESC \" (or ended by BEL): its length, 0 while the end has not come.
size_t string_length(const uint8_t* bytes, size_t size) {
  for (size_t i = 2; i < size && i < LONGEST_ANSWER; ++i) {
    if (bytes[i] == 0x07) return i + 1;
    if (bytes[i] == ESC) {
      // The backslash may come with the next read, so an ESC at the very end is not judged yet.
      if (i + 1 >= size) return 0;
      return bytes[i + 1] == '\\' ? i + 2 : i;  // an ESC of something else ends it too
    }
  }
  return 0;
}

void record_kitty(const uint8_t* bytes, size_t length, TerminalAnswers& a) {
  // The caller has checked that length is above 3, so skipping ESC _ G leaves a valid count.
  std::string body(reinterpret_cast<const char*>(bytes) + 3, length - 3);
  // The semicolon is part of the search so that an id such as 310 does not match 31.
  std::string id = "i=" + std::to_string(KITTY_QUERY_ID) + ";";
  size_t at = body.find(id);
  if (at != std::string::npos && body.compare(at + id.size(), 2, "OK") == 0) a.kitty = true;
}

}  // namespace

bool usable_cell_size(int width, int height) {
  return width >= 1 && height >= 1 && width <= TERMINAL_CELL_MAX_PIXELS && height <= TERMINAL_CELL_MAX_PIXELS;
}

std::string terminal_queries(bool ask_kitty) {
  std::string q;
  if (ask_kitty) q = "\x1b_Gi=" + std::to_string(KITTY_QUERY_ID) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  q += TERMINAL_CELL_SIZE_QUERY;
  q += "\x1b[14t\x1b[?1;1;0S\x1b[?2;1;0S\x1b[c";
  return q;
}

AnswerScan match_terminal_answer(const uint8_t* bytes, size_t size, TerminalAnswers& answers) {
  if (size == 0 || bytes[0] != ESC) return {AnswerMatch::NONE, 0};
  // A lone ESC may be the key or the start of an answer; it waits in pending until more bytes
  // decide.
  if (size == 1) return {AnswerMatch::PARTIAL, 0};
  uint8_t kind = bytes[1];
  if (kind == '[') {
    Csi csi;
    size_t length = 0;
    AnswerMatch m = read_csi(bytes, size, csi, length);
    if (m != AnswerMatch::ANSWER) return {m, 0};
    // Keys have CSI forms too: the arrow key ESC [ A parses as a sequence but is no answer, so its
    // bytes go on as typed.
    if (!record_csi(csi, answers)) return {AnswerMatch::NONE, 0};
    return {AnswerMatch::ANSWER, length};
  }
  if (kind == '_' || kind == 'P') {
    size_t length = string_length(bytes, size);
    if (length == 0) return {size >= LONGEST_ANSWER ? AnswerMatch::NONE : AnswerMatch::PARTIAL, 0};
    if (kind == '_' && length > 3 && bytes[2] == 'G') record_kitty(bytes, length, answers);
    return {AnswerMatch::ANSWER, length};
  }
  return {AnswerMatch::NONE, 0};
}

void take_terminal_answers(std::string& pending, TerminalAnswers& answers, std::string& typed) {
  size_t at = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(pending.data());
  while (at < pending.size()) {
    AnswerScan s = match_terminal_answer(bytes + at, pending.size() - at, answers);
    if (s.match == AnswerMatch::PARTIAL) break;
    if (s.match == AnswerMatch::ANSWER) {
      at += s.length;
    } else {
      // Only one byte moves on, so an answer that starts right behind a typed key is still found.
      typed += pending[at++];
    }
  }
  pending.erase(0, at);
}

TerminalAnswers ask_terminal(int in_fd, int out_fd, int timeout_ms, bool ask_kitty, std::string& typed) {
  TerminalAnswers answers{};
  std::string q = terminal_queries(ask_kitty);
  const char* p = q.data();
  size_t left = q.size();
  while (left > 0) {
    // A write may take only part of the queries; the loop continues from where it stopped.
    ssize_t n = write(out_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return answers;
    p += n;
    left -= size_t(n);
  }
  int64_t deadline = steady_now_ns() + int64_t(timeout_ms) * 1'000'000;
  std::string pending;
  while (!answers.attributes) {
    int64_t now = steady_now_ns();
    if (now >= deadline) break;
    pollfd fd{in_fd, POLLIN, 0};
    // Rounded up to whole milliseconds: with 0.4 ms left, rounding down would make poll return at
    // once and end the wait early.
    int ready = poll(&fd, 1, int((deadline - now + 999'999) / 1'000'000));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (fd.revents & POLLIN) == 0) break;
    char buffer[512];
    ssize_t n = read(in_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    pending.append(buffer, size_t(n));
    take_terminal_answers(pending, answers, typed);
  }
  // What is left is a beginning that never finished: keys after all.
  typed += pending;
  return answers;
}
