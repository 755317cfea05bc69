// The headless recorder's files, as the capture command and other tools rely on them.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/bios.h"
#include "platform/dos.h"
#include "frontends/headless_recorder.h"
#include "tests/support/file_text.h"
#include "platform/key_script.h"
#include "platform/ports.h"
#include "platform/video_memory.h"

namespace {

int count_files(const std::string& dir) {
  int n = 0;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return -1;
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

int small_program(int, char**) {
  dos_printf("caf\x82 \xC4\n");
  bios_read_key();
  bios_set_video_mode(0x13);
  video_memory_a000()[0] = 15;
  // Two whole refreshes so the recorder sees the pixel.
  for (int i = 0; i < 3; ++i) {
    while ((port_in(0x3DA) & 8) == 0) {
    }
    while ((port_in(0x3DA) & 8) != 0) {
    }
  }
  bios_set_video_mode(0x03);
  dos_printf("done");
  return 5;
}

// Records `program` into a new folder, a space typed at half a second; gives the folder.
std::string record(ProgramEntry program, bool stills, int status) {
  char dir_template[] = "/tmp/glimmer_rec_XXXXXX";
  std::string dir = mkdtemp(dir_template);
  RecorderOptions options{};
  options.output_dir = dir;
  options.stills = stills;
  HeadlessRecorder recorder{};
  EXPECT_TRUE(open_headless_recorder(recorder, options));
  Machine* machine = create_machine(default_machine_config());
  machine->frontend = headless_frontend(recorder);
  KeyScript keys{};
  attach_key_script(*machine, keys);
  add_scripted_key(keys, ScriptedKey{false, PIT_INPUT_HZ / 2, 0x3920});
  EXPECT_EQ(run_machine_program(*machine, {program}, 1, nullptr), status);
  EXPECT_TRUE(close_headless_recorder(recorder, *machine));
  destroy_machine(machine);
  return dir;
}

void remove_folder(const std::string& dir) {
  std::string cleanup = "rm -rf '" + dir + "'";
  EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

// The timer set to mode 1, which the machine does not model, and back to the BIOS's mode 3.
int one_shot_timer_program(int, char**) {
  port_out(0x43, 0x32);
  port_out(0x40, 0x00);
  port_out(0x40, 0x10);
  port_out(0x43, 0x36);
  port_out(0x40, 0x00);
  port_out(0x40, 0x00);
  return 0;
}

}  // namespace

TEST(Recorder, WritesTranscriptEventsScreenAndStills) {
  const std::string dir = record(small_program, true, 5);

  EXPECT_EQ(file_text(dir + "/transcript.bin"), "caf\x82 \xC4\r\ndone");
  std::string events = file_text(dir + "/events.jsonl");
  EXPECT_NE(events.find("\"event\":\"console\",\"text\":\"café ─\\u000d\\u000a\"}"), std::string::npos);
  EXPECT_NE(events.find("\"event\":\"key\",\"code\":14624,\"scan\":57,\"char\":32}"), std::string::npos);
  EXPECT_NE(events.find("\"event\":\"mode\",\"mode\":19}"), std::string::npos);
  EXPECT_NE(events.find("\"event\":\"dac\",\"values\":[0,0,0,0,0,42,"), std::string::npos);
  EXPECT_NE(events.find("\"event\":\"exit\",\"status\":5}"), std::string::npos);
  // Every line is one object with a time stamp first.
  std::istringstream lines(events);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line.rfind("{\"t_ms\":", 0), 0u) << line;
    EXPECT_EQ(line.back(), '}');
  }
  std::string screen = file_text(dir + "/screen.txt");
  EXPECT_EQ(screen, "done\n" + std::string(24, '\n'));
  // The prompt screen with its blinking cursor, the text, mode 13h black and with its pixel,
  // text mode again: several changed pictures, far fewer than refreshes.
  int stills = count_files(dir + "/stills");
  EXPECT_GE(stills, 4);
  EXPECT_LT(stills, 40);
  remove_folder(dir);
}

TEST(Recorder, NamesATimerModeTheMachineDoesNotModel) {
  const std::string dir = record(one_shot_timer_program, false, 0);
  const std::string events = file_text(dir + "/events.jsonl");
  const std::string said = "\"event\":\"pit_mode_not_modelled\",\"mode\":1}\n";
  const size_t at = events.find(said);
  EXPECT_NE(at, std::string::npos) << events;
  EXPECT_EQ(events.find("pit_mode_not_modelled", at + said.size()), std::string::npos)
      << "mode 3 is modelled: " << events;
  remove_folder(dir);
}

// The recorder makes each of its files new through the folder's descriptor, whatever a check
// before it saw: a link of a recording's name, or a stills folder that is a link, ends the
// recording with its one line, and nothing is written through the link. What it had made is
// taken away again, and only that: the link, its target and a file of someone else's stay.
TEST(Recorder, WritesThroughNoLinkAndTakesAwayOnlyWhatItMade) {
  struct Case {
    const char* link;  // the name in the output folder
    bool at_close;     // screen.txt is made at the end, after the show
  };
  const Case cases[] = {{"transcript.bin", false}, {"events.jsonl", false}, {"screen.txt", true}, {"stills", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    char dir_template[] = "/tmp/glimmer_rec_XXXXXX";
    const std::string base = mkdtemp(dir_template);
    const std::string dir = base + "/out";
    ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((base + "/elsewhere").c_str(), 0777), 0);
    std::ofstream(base + "/victim") << "the user's";
    std::ofstream(dir + "/notes.txt") << "someone else's";
    const std::string target = std::string(c.link) == "stills" ? base + "/elsewhere" : base + "/victim";
    ASSERT_EQ(symlink(target.c_str(), (dir + "/" + c.link).c_str()), 0);
    RecorderOptions options{};
    options.output_dir = dir;
    options.stills = true;
    HeadlessRecorder recorder{};
    testing::internal::CaptureStderr();
    const bool opened = open_headless_recorder(recorder, options);
    bool closed = false;
    if (opened) {
      Machine* machine = create_machine(default_machine_config());
      machine->frontend = headless_frontend(recorder);
      KeyScript keys{};
      attach_key_script(*machine, keys);
      add_scripted_key(keys, ScriptedKey{false, PIT_INPUT_HZ / 2, 0x3920});
      run_machine_program(*machine, {small_program}, 1, nullptr);
      closed = close_headless_recorder(recorder, *machine);
      destroy_machine(machine);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.at_close);
    EXPECT_FALSE(closed);
    EXPECT_NE(said.find(dir + "/" + c.link + ": "), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(file_text(base + "/victim"), "the user's");
    EXPECT_EQ(count_files(base + "/elsewhere"), 0);
    EXPECT_EQ(file_text(dir + "/notes.txt"), "someone else's");
    EXPECT_EQ(count_files(dir), 2);  // the link and the other file, nothing of the recording
    remove_folder(base);
  }
}
