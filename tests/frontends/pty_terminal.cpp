// pty_terminal [OPTION]... -- PROGRAM [ARG]...: runs PROGRAM on a pseudo-terminal of its own and
// plays the terminal: answers the graphics queries the way a kind of terminal does, types keys,
// keeps every byte the program writes, and says how many bytes a second and how much CPU the
// program used over a stretch of the run.
//   --size COLSxROWS      the terminal's size in cells (100x40)
//   --cell WxH            the cell size in pixels that the kernel's window size carries and the
//                         answers give (0x0: none in the window size, 10x20 in the answers)
//   --no-window-pixels    the kernel's window size without pixels, whatever the cell size
//   --answer-cell WxH     the cell size the answers give, whatever --cell says (0x0 too)
//   --answers KIND        sixel: the device attributes with 4, 256 colour registers, the cell
//                         and text area sizes; sixel-area: the same without the cell size (the
//                         text area only); sixel-bare: the attributes with 4 and nothing else;
//                         kitty: the kitty graphics OK and the sizes, attributes without 4;
//                         plain: the attributes only; none: nothing at all
//   --answer-delay MS     the answers that long after the queries came (0)
//   --key-after TEXT KEYS KEYS typed as soon as the program has written TEXT
//   --key-at MS KEYS      KEYS typed MS after the start
//   --resize-at MS COLSxROWS WxH  the terminal resized MS after the start, to cells of WxH
//   --resize-storm MS COUNT  from MS after the start, COUNT resizes, each to a size and cell of
//                         its own up to 65535 each way (a fixed sequence), then back to the
//                         size before; the next as soon as the program has asked for the cell
//                         size again after one (or 100 ms after it), so that it sees each
//   --peak-memory         the summary ends with the program's peak memory (VmHWM) in KiB, read
//                         just before the SIGTERM of --term-at
//   --term-at MS          SIGTERM to the program MS after the start
//   --stall-after TEXT FOR  as soon as the program has written TEXT, FOR ms without reading, as
//                         a terminal busy drawing: the program's writes fill the terminal's
//                         buffer and wait
//   --hang-up-at MS       the terminal closed MS after the start, as when its window goes away:
//                         the kernel hangs the program's side up
//   --measure FROM TO     the stretch (ms after the start) that the summary is about
//   --output FILE         every byte the program wrote, as it comes
// KEYS may carry \e for ESC. The summary goes to standard output:
//   bytes N seconds S bytes_per_second B cpu_percent C queries Q [resizes R] [peak_kib K]
// The exit status is the program's (128 + the signal when one ended it).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char NAME[] = "pty_terminal";

struct TimedKeys {
  long at_ms;
  std::string keys;
  bool sent;
};

struct PatternKeys {
  std::string pattern;
  std::string keys;
  bool sent;
};

struct Options {
  int columns = 100;
  int rows = 40;
  int cell_width = 0;
  int cell_height = 0;
  bool window_pixels = true;
  int answer_cell_width = -1;  // -1: as --cell
  int answer_cell_height = -1;
  long storm_at_ms = -1;
  long storm_count = 0;
  bool peak_memory = false;
  std::string answers = "none";
  long answer_delay_ms = 0;
  std::vector<PatternKeys> pattern_keys;
  std::vector<TimedKeys> timed_keys;
  long term_at_ms = -1;
  long hang_up_at_ms = -1;
  std::string stall_pattern;
  long stall_ms = 0;
  long stall_until_ms = -1;
  long resize_at_ms = -1;
  int resize_columns = 0;
  int resize_rows = 0;
  int resize_cell_width = 0;
  int resize_cell_height = 0;
  long measure_from_ms = -1;
  long measure_to_ms = -1;
  std::string output;
};

long now_ms(const timespec& start) {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (t.tv_sec - start.tv_sec) * 1000 + (t.tv_nsec - start.tv_nsec) / 1'000'000;
}

std::string unescape(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '\\' && p[1] == 'e') {
      out += '\x1b';
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Sizes up to what the kernel's window size holds (65535), cells up to what no terminal has.
constexpr long LARGEST_SIZE = 65535;
constexpr long LARGEST_CELL = 999999;

bool parse_pair(const char* text, char separator, int* a, int* b, long largest = LARGEST_SIZE) {
  char* end = nullptr;
  long x = std::strtol(text, &end, 10);
  if (end == text || *end != separator) return false;
  const char* second = end + 1;
  long y = std::strtol(second, &end, 10);
  if (end == second || *end != '\0' || x < 0 || y < 0 || x > largest || y > largest) return false;
  *a = int(x);
  *b = int(y);
  return true;
}

bool parse_ms(const char* text, long* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0) return false;
  *out = v;
  return true;
}

int usage(const char* why) {
  std::fprintf(stderr, "%s: %s\nusage: %s [--size CxR] [--cell WxH] [--no-window-pixels] "
                       "[--answer-cell WxH] [--answers KIND] [--answer-delay MS] [--key-after TEXT KEYS] "
                       "[--key-at MS KEYS] [--resize-at MS CxR WxH] [--resize-storm MS COUNT] [--term-at MS] "
                       "[--stall-after TEXT FOR] [--hang-up-at MS] [--measure FROM TO] [--peak-memory] "
                       "[--output FILE] -- PROGRAM [ARG]...\n",
               NAME, why, NAME);
  return 2;
}

// What a terminal of the kind says to one query; empty when it says nothing.
std::string answer_to(const std::string& kind, const std::string& query, const Options& o) {
  int cw = o.cell_width > 0 ? o.cell_width : 10;
  int ch = o.cell_height > 0 ? o.cell_height : 20;
  if (o.answer_cell_width >= 0) {
    cw = o.answer_cell_width;
    ch = o.answer_cell_height;
  }
  // Sizes as a terminal would print them however large: in 64 bits.
  auto times = [](long a, long b) { return std::to_string(int64_t(a) * b); };
  bool sixel = kind == "sixel" || kind == "sixel-area" || kind == "sixel-bare";
  bool sizes = kind == "sixel" || kind == "sixel-area" || kind == "kitty";
  if (query == "\x1b[c") {
    if (kind == "none") return "";
    return sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
  }
  if (query == "\x1b[16t" && (kind == "sixel" || kind == "kitty")) {
    return "\x1b[6;" + std::to_string(ch) + ";" + std::to_string(cw) + "t";
  }
  if (query == "\x1b[14t" && sizes) {
    return "\x1b[4;" + times(ch, o.rows) + ";" + times(cw, o.columns) + "t";
  }
  if (query == "\x1b[?1;1;0S" && sizes && sixel) return "\x1b[?1;0;256S";
  if (query == "\x1b[?2;1;0S" && sizes && sixel) {
    return "\x1b[?2;0;" + times(cw, o.columns) + ";" + times(ch, o.rows) + "S";
  }
  if (query.compare(0, 3, "\x1b_G") == 0 && kind == "kitty") {
    size_t i = query.find("i=");
    size_t end = query.find_first_of(",;", i);
    if (i == std::string::npos || end == std::string::npos) return "";
    return "\x1b_G" + query.substr(i, end - i) + ";OK\x1b\\";
  }
  return "";
}

// The queries in what the program wrote from `scan` on, each answered into `answers`; `scan`
// moves past them, up to the start of one that has not all come yet.
int scan_queries(const std::string& seen, size_t& scan, const Options& o, std::string& answers) {
  static const char* const PLAIN[] = {"\x1b[c", "\x1b[16t", "\x1b[14t", "\x1b[?1;1;0S", "\x1b[?2;1;0S"};
  int count = 0;
  size_t at = seen.find('\x1b', scan);
  for (; at != std::string::npos; at = seen.find('\x1b', at + 1)) {
    size_t left = seen.size() - at;
    bool cut_short = false;
    for (const char* q : PLAIN) {
      size_t length = std::strlen(q);
      if (left < length) {
        cut_short = cut_short || seen.compare(at, left, q, left) == 0;
      } else if (seen.compare(at, length, q) == 0) {
        answers += answer_to(o.answers, q, o);
        count++;
      }
    }
    if (left < 3) cut_short = true;
    if (seen.compare(at, 3, "\x1b_G") == 0) {
      size_t end = seen.find("\x1b\\", at);
      if (end == std::string::npos) {
        cut_short = true;
      } else {
        std::string command = seen.substr(at, end - at);
        if (command.find("a=q") != std::string::npos) {
          answers += answer_to(o.answers, command, o);
          count++;
        }
      }
    }
    if (cut_short) break;
  }
  scan = at == std::string::npos ? seen.size() : at;
  return count;
}

// The process's peak resident memory in KiB (VmHWM), -1 when it cannot be read.
long peak_kib(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(f);
  return kib;
}

// The window sizes of a storm, one per step: a fixed walk over small, ordinary, huge and absurd
// windows and cells, so that each run is the same.
winsize storm_size(long step) {
  static const unsigned short COLUMNS[] = {65535, 1, 3000, 80, 40000, 200, 65535, 7};
  static const unsigned short ROWS[] = {65535, 2, 40, 65535, 25, 1, 3000, 50};
  static const unsigned short PIXELS[] = {65535, 0, 1, 800, 65535, 12345, 0, 4000};
  winsize ws{};
  ws.ws_col = COLUMNS[size_t(step) % 8];
  ws.ws_row = ROWS[size_t(step / 8) % 8];
  ws.ws_xpixel = PIXELS[size_t(step / 3) % 8];
  ws.ws_ypixel = PIXELS[size_t(step / 5) % 8];
  return ws;
}

struct CpuTicks {
  bool ok;
  long ticks;
};

CpuTicks cpu_ticks(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return {false, 0};
  char line[1024] = {};
  size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = '\0';
  // Past the command name in parentheses: state, then fields 4..; utime and stime are 14, 15.
  const char* p = std::strrchr(line, ')');
  if (p == nullptr) return {false, 0};
  long utime = 0, stime = 0;
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2) {
    return {false, 0};
  }
  return {true, utime + stime};
}

winsize window_size(const Options& o) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(o.columns);
  ws.ws_row = static_cast<unsigned short>(o.rows);
  if (o.window_pixels) {
    // The kernel's field holds 16 bits: a larger window says the most it can.
    ws.ws_xpixel = static_cast<unsigned short>(std::min<int64_t>(int64_t(o.columns) * o.cell_width, LARGEST_SIZE));
    ws.ws_ypixel = static_cast<unsigned short>(std::min<int64_t>(int64_t(o.rows) * o.cell_height, LARGEST_SIZE));
  }
  return ws;
}

void write_all(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += size_t(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--") {
      ++i;
      break;
    } else if (a == "--size" && more) {
      if (!parse_pair(argv[++i], 'x', &o.columns, &o.rows) || o.columns == 0 || o.rows == 0) {
        return usage("--size wants COLSxROWS");
      }
    } else if (a == "--cell" && more) {
      if (!parse_pair(argv[++i], 'x', &o.cell_width, &o.cell_height, LARGEST_CELL)) return usage("--cell wants WxH");
    } else if (a == "--answer-cell" && more) {
      if (!parse_pair(argv[++i], 'x', &o.answer_cell_width, &o.answer_cell_height, LARGEST_CELL)) {
        return usage("--answer-cell wants WxH");
      }
    } else if (a == "--resize-storm" && i + 2 < argc) {
      if (!parse_ms(argv[i + 1], &o.storm_at_ms) || !parse_ms(argv[i + 2], &o.storm_count)) {
        return usage("--resize-storm wants MS COUNT");
      }
      i += 2;
    } else if (a == "--peak-memory") {
      o.peak_memory = true;
    } else if (a == "--no-window-pixels") {
      o.window_pixels = false;
    } else if (a == "--answers" && more) {
      o.answers = argv[++i];
      if (o.answers != "sixel" && o.answers != "sixel-area" && o.answers != "sixel-bare" &&
          o.answers != "kitty" && o.answers != "plain" && o.answers != "none") {
        return usage("--answers is sixel, sixel-area, sixel-bare, kitty, plain or none");
      }
    } else if (a == "--answer-delay" && more) {
      if (!parse_ms(argv[++i], &o.answer_delay_ms)) return usage("--answer-delay wants MS");
    } else if (a == "--key-after" && i + 2 < argc) {
      o.pattern_keys.push_back({argv[i + 1], unescape(argv[i + 2]), false});
      i += 2;
    } else if (a == "--key-at" && i + 2 < argc) {
      long at = 0;
      if (!parse_ms(argv[i + 1], &at)) return usage("--key-at wants MS KEYS");
      o.timed_keys.push_back({at, unescape(argv[i + 2]), false});
      i += 2;
    } else if (a == "--resize-at" && i + 3 < argc) {
      if (!parse_ms(argv[i + 1], &o.resize_at_ms) ||
          !parse_pair(argv[i + 2], 'x', &o.resize_columns, &o.resize_rows) ||
          !parse_pair(argv[i + 3], 'x', &o.resize_cell_width, &o.resize_cell_height, LARGEST_CELL) ||
          o.resize_columns == 0 || o.resize_rows == 0) {
        return usage("--resize-at wants MS COLSxROWS WxH");
      }
      i += 3;
    } else if (a == "--term-at" && more) {
      if (!parse_ms(argv[++i], &o.term_at_ms)) return usage("--term-at wants MS");
    } else if (a == "--stall-after" && i + 2 < argc) {
      o.stall_pattern = unescape(argv[i + 1]);
      if (o.stall_pattern.empty() || !parse_ms(argv[i + 2], &o.stall_ms)) {
        return usage("--stall-after wants TEXT FOR");
      }
      i += 2;
    } else if (a == "--hang-up-at" && more) {
      if (!parse_ms(argv[++i], &o.hang_up_at_ms)) return usage("--hang-up-at wants MS");
    } else if (a == "--measure" && i + 2 < argc) {
      if (!parse_ms(argv[i + 1], &o.measure_from_ms) || !parse_ms(argv[i + 2], &o.measure_to_ms) ||
          o.measure_to_ms <= o.measure_from_ms) {
        return usage("--measure wants FROM TO, FROM before TO");
      }
      i += 2;
    } else if (a == "--output" && more) {
      o.output = argv[++i];
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  if (i >= argc) return usage("no program");

  FILE* out = nullptr;
  if (!o.output.empty()) {
    out = std::fopen(o.output.c_str(), "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "%s: %s: %s\n", NAME, o.output.c_str(), std::strerror(errno));
      return 2;
    }
  }
  winsize ws = window_size(o);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &ws);
  if (child < 0) {
    std::fprintf(stderr, "%s: cannot open a pseudo-terminal: %s\n", NAME, std::strerror(errno));
    return 2;
  }
  if (child == 0) {
    // As a terminal starts its shell: every signal at its default action and let through,
    // whatever this test was started with (a script's background job ignores SIGINT).
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvp(argv[i], argv + i);
    std::fprintf(stderr, "%s: cannot run %s: %s\n", NAME, argv[i], std::strerror(errno));
    _exit(127);
  }

  std::string seen;  // the newest of what was written, for the queries and the patterns
  size_t scan = 0;   // where in `seen` the next query may start
  std::string pending_answers;
  long answers_due_ms = -1;
  int queries = 0;
  long peak = -1;
  int storm_queries = 0;  // the queries seen when the storm's last resize went out
  long storm_next_ms = 0;
  long storm_resizes = 0;
  size_t measured_bytes = 0;
  CpuTicks cpu_from{false, 0}, cpu_to{false, 0};
  for (;;) {
    long now = now_ms(start);
    if (!pending_answers.empty() && now >= answers_due_ms) {
      write_all(master, pending_answers);
      pending_answers.clear();
    }
    for (TimedKeys& k : o.timed_keys) {
      if (!k.sent && now >= k.at_ms) {
        write_all(master, k.keys);
        k.sent = true;
      }
    }
    if (o.resize_at_ms >= 0 && now >= o.resize_at_ms) {
      // The kernel tells the program's process group with SIGWINCH.
      o.columns = o.resize_columns;
      o.rows = o.resize_rows;
      o.cell_width = o.resize_cell_width;
      o.cell_height = o.resize_cell_height;
      winsize resized = window_size(o);
      ioctl(master, TIOCSWINSZ, &resized);
      o.resize_at_ms = -1;
    }
    if (o.storm_at_ms >= 0 && now >= o.storm_at_ms && (queries > storm_queries || now >= storm_next_ms)) {
      winsize resized = o.storm_count > 0 ? storm_size(o.storm_count) : window_size(o);
      ioctl(master, TIOCSWINSZ, &resized);
      storm_queries = queries;
      storm_next_ms = now + 100;
      storm_resizes++;
      if (o.storm_count-- <= 0) o.storm_at_ms = -1;
    }
    if (o.term_at_ms >= 0 && now >= o.term_at_ms) {
      if (o.peak_memory) peak = peak_kib(child);
      kill(child, SIGTERM);
      o.term_at_ms = -1;
    }
    if (o.hang_up_at_ms >= 0 && now >= o.hang_up_at_ms) {
      // The last descriptor of the terminal's side closed: the kernel sends SIGHUP to the
      // program, and its reads and writes fail from then on.
      close(master);
      master = -1;
      break;
    }
    if (o.measure_from_ms >= 0 && !cpu_from.ok && now >= o.measure_from_ms) cpu_from = cpu_ticks(child);
    if (o.measure_to_ms >= 0 && !cpu_to.ok && now >= o.measure_to_ms) cpu_to = cpu_ticks(child);

    if (now < o.stall_until_ms) {
      timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
      continue;
    }
    // Wake for the next thing due, at least every 10 ms.
    pollfd fd{master, POLLIN, 0};
    int ready = poll(&fd, 1, 10);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;
    char buffer[65536];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the program and everything it started have closed the terminal
    now = now_ms(start);
    // Flushed as it comes, for a test that watches the file.
    if (out != nullptr) {
      std::fwrite(buffer, 1, size_t(n), out);
      std::fflush(out);
    }
    if (now >= o.measure_from_ms && now < o.measure_to_ms) measured_bytes += size_t(n);
    size_t before = seen.size();
    seen.append(buffer, size_t(n));
    std::string answers;
    queries += scan_queries(seen, scan, o, answers);
    if (!answers.empty()) {
      pending_answers += answers;
      answers_due_ms = now + o.answer_delay_ms;
    }
    if (!o.stall_pattern.empty()) {
      size_t from = before > o.stall_pattern.size() ? before - o.stall_pattern.size() : 0;
      if (seen.find(o.stall_pattern, from) != std::string::npos) {
        o.stall_until_ms = now + o.stall_ms;
        o.stall_pattern.clear();
      }
    }
    for (PatternKeys& k : o.pattern_keys) {
      size_t from = before > k.pattern.size() ? before - k.pattern.size() : 0;
      if (!k.sent && seen.find(k.pattern, from) != std::string::npos) {
        write_all(master, k.keys);
        k.sent = true;
      }
    }
    // Only the tail that can still hold the start of a query or a pattern stays.
    if (seen.size() > 4096) {
      size_t drop = std::min(scan, seen.size() - 256);
      seen.erase(0, drop);
      scan -= drop;
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (out != nullptr) {
    // A write that failed on the way shows in the error flag; one that fails now, in fclose.
    bool written = std::ferror(out) == 0;
    if (std::fclose(out) != 0) written = false;
    if (!written) {
      std::fprintf(stderr, "%s: %s: cannot write: %s\n", NAME, o.output.c_str(), std::strerror(errno));
      return 2;
    }
  }
  if (o.measure_from_ms >= 0) {
    double seconds = double(o.measure_to_ms - o.measure_from_ms) / 1000.0;
    double cpu = -1;
    if (cpu_from.ok && cpu_to.ok) {
      cpu = 100.0 * double(cpu_to.ticks - cpu_from.ticks) / double(sysconf(_SC_CLK_TCK)) / seconds;
    }
    std::printf("bytes %zu seconds %.1f bytes_per_second %.0f cpu_percent %.1f queries %d",
                measured_bytes, seconds, double(measured_bytes) / seconds, cpu, queries);
  } else {
    std::printf("queries %d", queries);
  }
  if (o.storm_count != 0 || storm_resizes > 0) std::printf(" resizes %ld", storm_resizes);
  if (o.peak_memory) std::printf(" peak_kib %ld", peak);
  std::printf("\n");
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
