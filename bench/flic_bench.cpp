// Speed of the flic player: every frame body decoded onto a memory surface, beside a memcpy of
// the same bodies as the floor, and the whole show run headless on the virtual clock the way
// `flictool capture --no-stills` runs it.
//
//   flic_bench [--flic=FILE] [benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_argument.h"
#include "bench/bench_flic.h"
#include "bench/frame_index.h"
#include "bench/hostile_frames.h"
#include "devices/display.h"
#include "flic/chunks.h"
#include "flic/flic_source.h"
#include "flic/read_position.h"
#include "frontends/headless_recorder.h"
#include "platform/key_script.h"
#include "platform/machine.h"
#include "presentation/sequence.h"

namespace {

constexpr uint32_t STAND_IN_IMAGE_BYTES = 512;
constexpr uint16_t ENTER_KEY = 0x1C0D;

BenchFlic g_flic;
FrameIndex g_index;
FrameIndex g_pixel_index;
std::vector<std::vector<uint8_t>> g_pixel_bodies;

void count_frames(benchmark::State& state, const FrameIndex& index) {
  const auto frames = static_cast<int64_t>(index.frames.size());
  state.SetItemsProcessed(state.iterations() * frames);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(index.body_bytes));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// All frames in order onto a 320 x 200 surface, the flic centred as the player centres it. The
// colour chunks go through the DAC ports of a machine, as they do in the program.
void decode_frames(benchmark::State& state, const FrameIndex& index) {
  Machine* machine = create_machine(default_machine_config());
  Machine* previous = make_machine_current(machine);
  std::vector<uint8_t> pixels(320 * 200);
  const DisplaySurface surface = memory_surface(pixels.data(), 320, 200);
  const FlicPlacement placement = centred_placement(index.header.width, index.header.height, surface);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    for (const IndexedFrame& frame : index.frames) {
      FrameHeader header{};
      header.magic = FRAME_MAGIC;
      header.chunks = frame.chunks;
      decode_frame_chunks(placement, header, read_position(frame.body, frame.length), surface);
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  count_frames(state, index);
  make_machine_current(previous);
  destroy_machine(machine);
}

void decode_all_frames(benchmark::State& state) { decode_frames(state, g_index); }
// The decoders alone: the same frames without their colour chunks.
void decode_pixel_chunks(benchmark::State& state) { decode_frames(state, g_pixel_index); }

// The floor: each frame body copied once, as the decoders read each byte once.
void copy_all_bodies(benchmark::State& state) {
  std::vector<uint8_t> target(g_index.largest_body + 1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    for (const IndexedFrame& frame : g_index.frames) {
      std::memcpy(target.data(), frame.body, frame.length);
      benchmark::DoNotOptimize(target.data());
      benchmark::ClobberMemory();
    }
  }
  count_frames(state, g_index);
}

// One hostile frame, decoded like any other; bytes/s tells how much work each byte buys.
void decode_hostile_frame(benchmark::State& state, const HostileFrame& frame) {
  Machine* machine = create_machine(default_machine_config());
  Machine* previous = make_machine_current(machine);
  std::vector<uint8_t> pixels(320 * 200);
  const DisplaySurface surface = memory_surface(pixels.data(), 320, 200);
  const FlicPlacement placement = centred_placement(frame.width, frame.height, surface);
  FrameHeader header{};
  header.magic = FRAME_MAGIC;
  header.chunks = frame.chunks;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    decode_frame_chunks(placement, header,
                        read_position(frame.body.data(), static_cast<uint32_t>(frame.body.size())),
                        surface);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.body.size()));
  make_machine_current(previous);
  destroy_machine(machine);
}

struct ShowRun {
  Frontend recorder_frontend;
  uint32_t frames_decoded;
};
ShowRun g_show;

void forward_event(Machine& machine, void* state, const MachineEvent& event) {
  if (event.kind == MachineEventKind::FRAME) ++g_show.frames_decoded;
  if (g_show.recorder_frontend.on_event != nullptr)
    g_show.recorder_frontend.on_event(machine, state, event);
}

// The program file: a stand-in image with the flic behind it.
std::string write_program_file() {
  const std::string path = "/tmp/flic_bench_program_" + std::to_string(getpid());
  const std::vector<uint8_t> image(STAND_IN_IMAGE_BYTES, 0);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "";
  const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size() &&
                       std::fwrite(g_flic.bytes.data(), 1, g_flic.bytes.size(), file) == g_flic.bytes.size();
  return std::fclose(file) == 0 && written ? path : "";
}

// The show, run as the program of that file: its animation sits behind the stand-in image.
constexpr ProgramSpec SHOW_BEHIND_STAND_IN{presentation_main, nullptr, STAND_IN_IMAGE_BYTES};

// Each show records into an empty folder, as `flictool capture` does. Rewriting the files of the
// show before costs the file system more than the show itself takes: the truncated files' blocks
// are given back and written out again on close (17 to 21 ms a show against 12 to 13 here).
void remove_recording(const char* dir) {
  for (const char* name : {"transcript.bin", "events.jsonl", "screen.txt"}) {
    std::remove((std::string(dir) + "/" + name).c_str());
  }
}

void whole_show_headless(benchmark::State& state) {
  std::string program = write_program_file();
  char out_dir[] = "/tmp/flic_bench_capture_XXXXXX";
  if (program.empty() || mkdtemp(out_dir) == nullptr) {
    state.SkipWithError("cannot write the program file or the recording folder");
    return;
  }
  int status = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    RecorderOptions options{};
    options.output_dir = out_dir;
    options.stills = false;
    HeadlessRecorder recorder{};
    if (!open_headless_recorder(recorder, options)) {
      state.SkipWithError("cannot open the recorder");
      break;
    }
    MachineConfig config = default_machine_config();
    config.program_path = program;
    Machine* machine = create_machine(config);
    KeyScript keys{};
    attach_key_script(*machine, keys);
    add_scripted_key(keys, ScriptedKey{true, 0, ENTER_KEY});
    machine->frontend = headless_frontend(recorder);
    g_show.recorder_frontend = machine->frontend;
    g_show.frames_decoded = 0;
    machine->frontend.on_event = forward_event;
    char* argv[] = {program.data(), nullptr};
    status = run_machine_program(*machine, SHOW_BEHIND_STAND_IN, 1, argv);
    state.counters["machine_s"] =
        static_cast<double>(ms_from_clocks(machine_now(*machine))) / 1000.0;
    if (!close_headless_recorder(recorder, *machine)) state.SkipWithError("the recording failed");
    destroy_machine(machine);
    remove_recording(out_dir);
  }
  state.counters["exit_status"] = status;
  state.counters["frames_shown"] = g_show.frames_decoded;
  std::remove(program.c_str());
  rmdir((std::string(out_dir) + "/stills").c_str());
  rmdir(out_dir);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = take_bench_argument(argc, argv, "--flic=");
  if (!load_bench_flic(path, g_flic)) return 1;
  if (!index_frames(g_flic.bytes, g_index)) {
    std::fprintf(stderr, "flic_bench: %s is not a complete flic\n", g_flic.origin.c_str());
    return 1;
  }
  benchmark::AddCustomContext("flic", g_flic.origin);
  benchmark::AddCustomContext("flic_frames", std::to_string(g_index.frames.size()));
  benchmark::AddCustomContext("flic_body_bytes", std::to_string(g_index.body_bytes));
  benchmark::RegisterBenchmark("decode_all_frames", decode_all_frames)
      ->Unit(benchmark::kMillisecond);
  g_pixel_index = without_colour_chunks(g_index, g_pixel_bodies);
  benchmark::RegisterBenchmark("decode_pixel_chunks", decode_pixel_chunks)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("memcpy_all_bodies", copy_all_bodies)->Unit(benchmark::kMillisecond);
  static const std::vector<HostileFrame> hostile = hostile_frames(1024);
  for (const HostileFrame& frame : hostile) {
    benchmark::RegisterBenchmark(
        (std::string("decode_hostile/") + frame.name).c_str(),
        [&frame](benchmark::State& state) { decode_hostile_frame(state, frame); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("whole_show_headless", whole_show_headless)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3.0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
