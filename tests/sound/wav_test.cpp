// The WAV files of the DSP's output: the writer itself, the headless recorder that feeds it, and
// `flictool sample --wav`.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/sample/sample_data.h"
#include "frontends/headless_recorder.h"
#include "platform/ports.h"
#include "frontends/wav_writer.h"

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
  // A file that cannot be opened gives an empty vector, which wav_samples then reports as too
  // short.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

// Little-endian: 11h 2Bh 00h 00h gives 2B11h, 11025. Each byte is widened first, since a top byte
// of 80h or more shifted by 24 would not fit an int. The caller makes sure that four bytes are
// there.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

uint16_t u16_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

std::string text_at(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

// Checks the header of an 8-bit mono PCM file and gives its sample bytes.
std::vector<uint8_t> wav_samples(const std::vector<uint8_t>& file, uint32_t rate_hz) {
  EXPECT_GE(file.size(), WAV_HEADER_BYTES);
  // The expectation above records a failure and goes on, so this return is what keeps the fixed
  // offsets below inside the file.
  if (file.size() < WAV_HEADER_BYTES) return {};
  uint32_t data_bytes = u32_at(file, 40);
  // RIFF pads a chunk to an even length, and only the outer size counts the pad byte: 1001 samples
  // give a data size of 1001, a padded size of 1002 and a RIFF size of 1038.
  size_t padded = data_bytes + (data_bytes & 1);
  EXPECT_EQ(text_at(file, 0), "RIFF");
  EXPECT_EQ(u32_at(file, 4), 36 + padded);
  EXPECT_EQ(text_at(file, 8), "WAVE");
  EXPECT_EQ(text_at(file, 12), "fmt ");
  EXPECT_EQ(u32_at(file, 16), 16u);
  EXPECT_EQ(u16_at(file, 20), 1) << "PCM";
  EXPECT_EQ(u16_at(file, 22), 1) << "mono";
  EXPECT_EQ(u32_at(file, 24), rate_hz);
  EXPECT_EQ(u32_at(file, 28), rate_hz) << "bytes a second";
  EXPECT_EQ(u16_at(file, 32), 1) << "block align";
  EXPECT_EQ(u16_at(file, 34), 8) << "bits a sample";
  EXPECT_EQ(text_at(file, 36), "data");
  EXPECT_EQ(file.size(), WAV_HEADER_BYTES + padded);
  // A data size larger than the file would take the iterators below past its end.
  if (file.size() < WAV_HEADER_BYTES + data_bytes) return {};
  return std::vector<uint8_t>(file.begin() + WAV_HEADER_BYTES,
                              file.begin() + WAV_HEADER_BYTES + data_bytes);
}

// CTest runs the tests of this file in parallel processes: each gets names of its own.
std::string temp_path(const char* name) {
  // current_test_info is null outside a running test, so this can be called only from within one.
  const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return ::testing::TempDir() + "glimmer_sound_" + std::to_string(getpid()) + "_" + test + "_" + name;
}

}  // namespace

TEST(WavWriter, WritesTheHeaderAndEveryByteWithEvenPadding) {
  // No data at all, odd counts that need the pad byte, and 255 and 256, where the size field goes
  // over into its second byte.
  const size_t counts[] = {0, 1, 2, 255, 256, 1001};
  const uint32_t rates[] = {8000, 11025};
  for (size_t count : counts) {
    for (uint32_t rate : rates) {
      SCOPED_TRACE(std::to_string(count) + " bytes at " + std::to_string(rate));
      std::string path = temp_path("writer.wav");
      std::vector<uint8_t> bytes(count);
      // 37 is odd, so the bytes run through all 256 values before they repeat, and a lost, doubled
      // or swapped byte shows.
      for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + count);
      WavWriter writer{};
      ASSERT_TRUE(open_wav_writer(writer, path, rate));
      for (uint8_t b : bytes) write_wav_sample(writer, b);
      ASSERT_TRUE(close_wav_writer(writer));
      // The count still stands after the close and leaves out the pad byte: 1 for the one-byte
      // file, whose data takes up two.
      EXPECT_EQ(writer.data_bytes, count);
      EXPECT_EQ(wav_samples(read_file(path), rate), bytes);
      std::remove(path.c_str());
    }
  }
}

TEST(WavWriter, ReportsAFileThatCannotBeCreated) {
  WavWriter writer{};
  // The slashes lead through folders that do not exist, so the creation fails whatever rights the
  // test runs with.
  EXPECT_FALSE(open_wav_writer(writer, temp_path("no/such/folder/x.wav"), 8000));
  EXPECT_EQ(writer.file, nullptr);
  write_wav_sample(writer, 0x80);  // harmless on a writer that never opened
  EXPECT_EQ(writer.data_bytes, 0u);
}

namespace {

// Sends three bytes, the middle one with the speaker off.
int send_three_bytes(int, char**) {
  const uint16_t reset = 0x226, write = 0x22C;
  auto send = [&](uint8_t value) {
    // Bit 7 of the write port is set while the DSP is busy; a byte may go out only once it is
    // clear.
    while ((port_in(write) & 0x80) != 0) {
    }
    port_out(write, value);
  };
  port_out(reset, 1);
  // The DSP resets when the bit goes from 1 back to 0. These reads only let time pass in between,
  // and their values are dropped.
  for (int i = 0; i < 8; ++i) port_in(reset);
  port_out(reset, 0);
  // D1h turns the speaker on and D3h turns it off; 10h makes the byte after it one sample for the
  // DAC. So nine bytes go to the DSP, of which 11h, 22h and 33h are samples.
  send(0xD1);
  send(0x10);
  send(0x11);
  send(0xD3);
  send(0x10);
  send(0x22);
  send(0xD1);
  send(0x10);
  send(0x33);
  return 0;
}

}  // namespace

TEST(HeadlessWav, TheRecorderWritesExactlyTheBytesTheDspReceived) {
  std::string path = temp_path("recorder.wav");
  RecorderOptions options{};
  options.wav_path = path;
  options.wav_rate_hz = 11025;
  HeadlessRecorder recorder{};
  ASSERT_TRUE(open_headless_recorder(recorder, options));
  Machine* machine = create_machine(default_machine_config());
  machine->frontend = headless_frontend(recorder);
  char name[] = "WAVTEST.EXE";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(run_machine_program(*machine, {send_three_bytes}, 1, argv), 0);
  // The close still needs the machine, so it comes before destroy_machine; the file is read back
  // only after it.
  EXPECT_TRUE(close_headless_recorder(recorder, *machine));
  destroy_machine(machine);
  EXPECT_FALSE(recorder.wav.failed);
  // 22h is there although the speaker was off when it was sent, and the rate in the header adds or
  // drops no samples, however fast the bytes came.
  EXPECT_EQ(wav_samples(read_file(path), 11025), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
  std::remove(path.c_str());
}

#ifdef FLICTOOL_PATH

namespace {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun run_flictool(const std::string& args) {
  std::string out = temp_path("tool.out");
  std::string err = temp_path("tool.err");
  // The arguments go to the shell as they are, so spaces split them into words. Input comes from
  // /dev/null, so the tool cannot wait for a terminal.
  std::string command =
      std::string(FLICTOOL_PATH) + " sample " + args + " >" + out + " 2>" + err + " </dev/null";
  int raw = std::system(command.c_str());
  std::vector<uint8_t> o = read_file(out);
  std::vector<uint8_t> e = read_file(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  // std::system gives a wait status, not an exit code; -1 stands for a run that did not end by
  // exiting.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(o.begin(), o.end()),
          std::string(e.begin(), e.end())};
}

}  // namespace

TEST(FlictoolSample, WritesTheWholeSampleAsAWavAtItsRate) {
  // The empty entry leaves the card to the tool's default; wherever the card sits, the samples
  // must be the same.
  const char* cards[] = {"", "--card 210", "--card 260"};
  for (const char* card : cards) {
    SCOPED_TRACE(card);
    std::string path = temp_path("tool.wav");
    ToolRun run = run_flictool("--wav " + path + " " + card);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> samples = wav_samples(read_file(path), SAMPLE_RATE_HZ);
    // This has to stop the test: std::equal reads as many bytes of SAMPLE_DATA as the file has
    // samples, and a longer file would take it past the end.
    ASSERT_EQ(samples.size(), SAMPLE_BYTES);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), SAMPLE_DATA));
    EXPECT_NE(run.out.find(path), std::string::npos);
    std::remove(path.c_str());
  }
}

TEST(FlictoolSample, WithoutACardSaysSoExitsWith1AndLeavesNoFile) {
  // 280 gets through the argument check, unlike 300 in the next test, which exits with 2; it then
  // ends just as none does.
  const char* cards[] = {"none", "280"};
  for (const char* card : cards) {
    SCOPED_TRACE(card);
    std::string path = temp_path("nocard.wav");
    ToolRun run = run_flictool("--wav " + path + " --card " + card);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no Sound Blaster"), std::string::npos) << run.err;
    EXPECT_FALSE(file_exists(path));
  }
}

TEST(FlictoolSample, HelpAndBadArguments) {
  struct Case {
    const char* args;
    int status;
    const char* in_output;
  };
  const Case cases[] = {
      {"--help", 0, "usage: flictool sample"},
      {"--loud", 2, "flictool sample: unknown option '--loud'"},
      {"--wav", 2, "flictool sample: option --wav needs a value"},
      {"--wav x.wav --card 2x0", 2, "flictool sample: bad value '2x0' for --card"},
      {"--wav x.wav --card 300", 2, "flictool sample: bad value '300' for --card"},
      {"--card 220", 2, "flictool sample: --card needs --wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ToolRun run = run_flictool(c.args);
    EXPECT_EQ(run.status, c.status);
    // Both outputs are searched together, so the test does not settle which of them a message goes
    // to.
    EXPECT_NE((run.out + run.err).find(c.in_output), std::string::npos) << run.out << run.err;
  }
}

TEST(FlictoolSample, AnUnwritableWavIsAnError) {
  ToolRun run = run_flictool("--wav " + temp_path("no/such/folder/x.wav"));
  // 1 is for work that failed, as with no card; 2 is kept for bad arguments.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
}

#endif
