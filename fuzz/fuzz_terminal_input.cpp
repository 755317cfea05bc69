// Any bytes as what the terminal sends the terminal front-end: answers to its start-up queries
// mixed with keys typed meanwhile, then keys. The first byte says where the bytes are cut into
// two reads. The answers are taken out as the front-end takes them, once from the bytes whole
// and once from the two reads: the reads must not change what is an answer and what is typed.
// What is typed is then decoded key by key, as the show reads the keyboard: every step takes
// bytes of what is there, and once no byte has come for a while, no escape sequence waits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontends/terminal_answers.h"
#include "frontends/terminal_keys.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_terminal_input: %s\n", what);
  std::abort();
}

struct Taken {
  TerminalAnswers answers{};
  std::string typed;
};

// As ask_terminal does: each read appended to what is pending, the answers taken out, and what
// never finished typed after all.
Taken take_in_reads(const std::string& bytes, size_t cut) {
  Taken t;
  std::string pending;
  for (const std::string& read : {bytes.substr(0, cut), bytes.substr(cut)}) {
    pending += read;
    take_terminal_answers(pending, t.answers, t.typed);
    if (pending.size() > bytes.size()) fail("more pending than was read");
  }
  t.typed += pending;
  return t;
}

bool same_answers(const TerminalAnswers& a, const TerminalAnswers& b) {
  return a.attributes == b.attributes && a.sixel == b.sixel && a.kitty == b.kitty &&
         a.cell_width == b.cell_width && a.cell_height == b.cell_height && a.text_width == b.text_width &&
         a.text_height == b.text_height && a.colour_registers == b.colour_registers &&
         a.sixel_width == b.sixel_width && a.sixel_height == b.sixel_height;
}

// Whether `part` can be had from `whole` by leaving bytes out.
bool subsequence(const std::string& part, const std::string& whole) {
  size_t at = 0;
  for (char c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

void decode_keys(const std::string& typed) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(typed.data());
  size_t at = 0;
  bool timed_out = false;
  while (at < typed.size()) {
    const KeyDecode d = decode_terminal_key(bytes + at, typed.size() - at, timed_out);
    if (d.status == KeyDecodeStatus::NEED_MORE) {
      // After the pause an escape sequence is settled (a lone ESC is the Escape key); a UTF-8
      // character whose last bytes have not come may wait for them, as the front-end does.
      if (timed_out && bytes[at] == 0x1B) fail("an escape sequence still waiting after the pause");
      if (timed_out) return;
      timed_out = true;
      continue;
    }
    if (d.length == 0 || d.length > typed.size() - at) fail("a key of no bytes or of bytes not there");
    if (d.status == KeyDecodeStatus::KEY && d.code == 0) fail("a key without a code");
    at += d.length;
    timed_out = false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

  const Taken whole = take_in_reads(bytes, bytes.size());
  const Taken in_two = take_in_reads(bytes, cut);
  if (whole.typed != in_two.typed) fail("the reads changed what was typed");
  if (!same_answers(whole.answers, in_two.answers)) fail("the reads changed the answers");
  if (!subsequence(whole.typed, bytes)) fail("typed bytes that were not sent");
  const TerminalAnswers& a = whole.answers;
  if (a.cell_width < 0 || a.cell_height < 0 || a.text_width < 0 || a.text_height < 0 ||
      a.colour_registers < 0 || a.sixel_width < 0 || a.sixel_height < 0) {
    fail("a size or count below 0");
  }
  decode_keys(whole.typed);
  return 0;
}
