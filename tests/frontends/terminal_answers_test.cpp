// The terminal's answers to the graphics queries are read, and taken out of the input however
// they are cut up on the way; keys typed between them go on as keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "frontends/terminal_answers.h"

namespace {

// Feeds `input` in pieces of `piece` bytes, as reads from the terminal would bring it.
std::string take_answers(const std::string& input, size_t piece, TerminalAnswers& answers) {
  std::string pending, keys;
  for (size_t start = 0; start < input.size(); start += piece) {
    pending += input.substr(start, piece);
    take_terminal_answers(pending, answers, keys);
  }
  return keys + pending;
}

struct AnswerCase {
  const char* name;
  std::string input;
  std::string keys;  // what is left for the keyboard
  bool attributes, sixel, kitty;
  int cell_width, cell_height, text_width, text_height, registers, sixel_width, sixel_height;
};

TEST(TerminalAnswers, EachTerminalsAnswersAreReadAndNothingOfThemIsLeft) {
  const AnswerCase cases[] = {
      {"xterm -ti vt340", "\x1b[?63;1;2;4;6;9;15;16;22;28c", "", true, true, false, 0, 0, 0, 0, 0, 0, 0},
      {"xterm with window reports",
       "\x1b[6;13;6t\x1b[4;520;600t\x1b[?1;0;1024S\x1b[?2;0;600;520S\x1b[?63;1;2;4;6c", "", true,
       true, false, 6, 13, 600, 520, 1024, 600, 520},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", "", true, false, true, 10, 20, 0, 0, 0, 0, 0},
      {"kitty refusing the image", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;22c", "", true, false, false, 0, 0, 0, 0, 0, 0, 0},
      {"a failed sixel query", "\x1b[?1;3;0S\x1b[?2;3;0S\x1b[?64;4c", "", true, true, false, 0, 0, 0, 0, 0, 0, 0},
      {"tmux without sixel", "\x1b[?1;2c", "", true, false, false, 0, 0, 0, 0, 0, 0, 0},
      {"keys around the answers", "a\x1b[Ab\x1b[?65;4c\x1b[1;5Cq", "a\x1b[Ab\x1b[1;5Cq", true, true, false, 0, 0, 0, 0, 0, 0, 0},
      {"a DCS and a mode report", "\x1bP1$r0m\x1b\\\x1b[?2026;2$y\x1b[?6c", "", true, false, false, 0, 0, 0, 0, 0, 0, 0},
      {"nothing but keys", "x\x1b[15~\x1bOP", "x\x1b[15~\x1bOP", false, false, false, 0, 0, 0, 0, 0, 0, 0},
      {"an answer cut short at the end", "\x1b[6;13", "\x1b[6;13", false, false, false, 0, 0, 0, 0, 0, 0, 0},
      // Cells no terminal has are taken as no cell size at all: the picture then goes by the
      // other answers, or by half blocks.
      {"kitty with a 65535x65535 cell", "\x1b_Gi=31;OK\x1b\\\x1b[6;65535;65535t\x1b[?62;c", "", true, false, true, 0, 0, 0, 0, 0, 0, 0},
      {"a cell 999999 pixels wide", "\x1b[6;20;999999t\x1b[?62;4c", "", true, true, false, 0, 0, 0, 0, 0, 0, 0},
      {"a cell of no pixels", "\x1b[6;0;0t\x1b[?62;4c", "", true, true, false, 0, 0, 0, 0, 0, 0, 0},
      {"a cell of no height", "\x1b[6;0;10t\x1b[?62;4c", "", true, true, false, 0, 0, 0, 0, 0, 0, 0},
      {"more digits than any number", "\x1b[6;99999999999999999999;10t\x1b[?62;4c", "", true, true, false, 0, 0, 0, 0, 0, 0, 0},
      {"the largest cell there is", "\x1b[6;512;512t\x1b[?62;4c", "", true, true, false, 512, 512, 0, 0, 0, 0, 0},
      {"one pixel past it", "\x1b[6;513;512t\x1b[?62;4c", "", true, true, false, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const AnswerCase& c : cases) {
    for (size_t piece : {size_t(1), size_t(3), size_t(1000)}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      TerminalAnswers a{};
      std::string keys = take_answers(c.input, piece, a);
      // Keys keep their bytes and order; an answer between them is gone.
      EXPECT_EQ(keys, c.keys);
      EXPECT_EQ(a.attributes, c.attributes);
      EXPECT_EQ(a.sixel, c.sixel);
      EXPECT_EQ(a.kitty, c.kitty);
      EXPECT_EQ(a.cell_width, c.cell_width);
      EXPECT_EQ(a.cell_height, c.cell_height);
      EXPECT_EQ(a.text_width, c.text_width);
      EXPECT_EQ(a.text_height, c.text_height);
      EXPECT_EQ(a.colour_registers, c.registers);
      EXPECT_EQ(a.sixel_width, c.sixel_width);
      EXPECT_EQ(a.sixel_height, c.sixel_height);
    }
  }
}

TEST(TerminalAnswers, TheQueriesEndWithTheDeviceAttributes) {
  const char KITTY_QUERY[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  for (bool ask_kitty : {true, false}) {
    std::string q = terminal_queries(ask_kitty);
    EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
    for (const char* part : {"\x1b[16t", "\x1b[14t", "\x1b[?1;1;0S", "\x1b[?2;1;0S"}) {
      EXPECT_NE(q.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(q.find(KITTY_QUERY) != std::string::npos, ask_kitty);
    EXPECT_EQ(q.find("\x1b_"), ask_kitty ? 0 : std::string::npos);
  }
}

// A terminal stand-in: what it "answers" is in the pipe before the queries are written.
TEST(TerminalAnswers, AskingStopsAtTheDeviceAttributesAndHandsOnTheKeys) {
  struct AskCase {
    std::string coming;
    bool attributes;
    std::string typed;
  };
  const AskCase cases[] = {
      {"\x1b[6;16;8tz\x1b[?62;4c", true, "z"},
      {"z\x1b[6;16", false, "z\x1b[6;16"},  // never finished: the timeout ends it
      {"", false, ""},
  };
  for (const AskCase& c : cases) {
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_NONBLOCK), 0);
    ASSERT_EQ(pipe2(out, O_NONBLOCK), 0);
    ASSERT_EQ(write(in[1], c.coming.data(), c.coming.size()), ssize_t(c.coming.size()));
    std::string typed;
    TerminalAnswers a = ask_terminal(in[0], out[1], 100, true, typed);
    EXPECT_EQ(a.attributes, c.attributes);
    EXPECT_EQ(typed, c.typed);
    char sent[256];
    ssize_t n = read(out[0], sent, sizeof sent);
    EXPECT_EQ(std::string(sent, size_t(n > 0 ? n : 0)), terminal_queries(true));
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
  }
}

}  // namespace
