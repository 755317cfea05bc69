// The chunk walk and the colour chunks: which handlers run, in what order, and what reaches the
// DAC.
#include <gtest/gtest.h>

#include <vector>

#include "flic/chunks.h"
#include "tests/flic/guarded_surface.h"
#include "tests/support/flic_writer.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/case_names.h"

namespace {

FrameHeader frame_with(uint16_t chunks) {
  FrameHeader frame{};
  frame.magic = 0xF1FA;
  frame.chunks = chunks;
  return frame;
}

void decode(const Bytes& body, uint16_t chunks, const FlicPlacement& placement, const DisplaySurface& s) {
  decode_frame_chunks(placement, frame_with(chunks), read_position(body.data(), static_cast<uint32_t>(body.size())),
                      s);
}

void fill_dac(Machine& machine, uint8_t value) {
  std::fill(std::begin(machine.dac.rgb), std::end(machine.dac.rgb), value);
}

// A triple per entry whose components say which entry it is meant for.
Bytes triples_for(int first, int count, int salt) {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    const int e = (first + i) % 256;
    out.insert(out.end(), {uint8_t((e + salt) % 64), uint8_t((e * 3) % 64), uint8_t(salt % 64)});
  }
  return out;
}

struct PacketCase {
  const char* name;
  uint16_t type;
  std::vector<ColorPacket> packets;
  std::vector<std::pair<int, std::vector<int>>> entries;  // entry, r g b expected in the DAC
};

class ColorPackets : public ::testing::TestWithParam<PacketCase> {};

TEST_P(ColorPackets, LoadTheNamedEntriesAndNoOthers) {
  const PacketCase c = GetParam();
  ScopedTestMachine m;
  fill_dac(*m, 0x3E);
  GuardedSurface g(8, 8);
  const Bytes body = chunk(c.type, color_data(c.packets));
  decode(body, 1, placement_for(8, 8, 0, 0), g.surface);
  std::vector<bool> named(256, false);
  for (const auto& [entry, rgb] : c.entries) {
    named[static_cast<size_t>(entry)] = true;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(m->dac.rgb[entry * 3 + k], rgb[static_cast<size_t>(k)])
          << c.name << ": entry " << entry << " component " << k;
    }
  }
  for (int e = 0; e < 256; ++e) {
    if (!named[static_cast<size_t>(e)]) {
      ASSERT_EQ(m->dac.rgb[e * 3], 0x3E) << c.name << ": entry " << e << " changed";
    }
  }
  EXPECT_TRUE(g.changed().empty()) << "colour chunks draw no pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Packets, ColorPackets,
    ::testing::Values(
        PacketCase{"skip 1 count 2, then skip 3 count 1", CHUNK_COLOR_64,
                   {{1, 2, {10, 11, 12, 20, 21, 22}}, {3, 1, {30, 31, 32}}},
                   {{1, {10, 11, 12}}, {2, {20, 21, 22}}, {6, {30, 31, 32}}}},
        PacketCase{"COLOR_256 shifts right by two", CHUNK_COLOR_256,
                   {{0, 1, {128, 255, 3}}}, {{0, {32, 63, 0}}}},
        PacketCase{"COLOR_64 writes components unchanged", CHUNK_COLOR_64,
                   {{9, 1, {40, 63, 0}}}, {{9, {40, 63, 0}}}},
        PacketCase{"a packet past entry 255 wraps", CHUNK_COLOR_64,
                   {{250, 10, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8,
                               9, 9, 9, 10, 10, 10}}},
                   {{250, {1, 1, 1}}, {251, {2, 2, 2}}, {252, {3, 3, 3}}, {253, {4, 4, 4}},
                    {254, {5, 5, 5}}, {255, {6, 6, 6}}, {0, {7, 7, 7}}, {1, {8, 8, 8}},
                    {2, {9, 9, 9}}, {3, {10, 10, 10}}}},
        PacketCase{"packet count 0 writes nothing", CHUNK_COLOR_64, {}, {}}),
                         CaseNameField());

TEST(ColorPackets, CountZeroLoadsAll256EntriesFromEntryZero) {
  ScopedTestMachine m;
  fill_dac(*m, 0x3E);
  const Bytes rgb = triples_for(0, 256, 5);
  GuardedSurface g(4, 4);
  decode(chunk(CHUNK_COLOR_64, full_palette_data(rgb)), 1, placement_for(4, 4, 0, 0), g.surface);
  for (size_t i = 0; i < 768; ++i) ASSERT_EQ(m->dac.rgb[i], rgb[i]) << "component " << i;
}

TEST(ColorPackets, PacketCountAbove32767WritesNothing) {
  ScopedTestMachine m;
  fill_dac(*m, 0x3E);
  Bytes data;
  put_u16(data, 0x8001);
  put_bytes(data, {0, 1, 1, 2, 3});
  GuardedSurface g(4, 4);
  decode(chunk(CHUNK_COLOR_64, data), 1, placement_for(4, 4, 0, 0), g.surface);
  for (uint8_t v : m->dac.rgb) ASSERT_EQ(v, 0x3E);
}

TEST(ChunkWalk, FrameWithoutChunksChangesNothing) {
  ScopedTestMachine m;
  fill_dac(*m, 0x3E);
  GuardedSurface g(4, 4);
  // The body holds a chunk, but the count says there is none.
  decode(chunk(CHUNK_BLACK, {}), 0, placement_for(4, 4, 0, 0), g.surface);
  EXPECT_TRUE(g.changed().empty());
  for (uint8_t v : m->dac.rgb) ASSERT_EQ(v, 0x3E);
}

TEST(ChunkWalk, ChunkCountAbove32767DecodesNothing) {
  ScopedTestMachine m;
  GuardedSurface g(4, 4);
  decode(chunk(CHUNK_BLACK, {}), 0x8000, placement_for(4, 4, 0, 0), g.surface);
  EXPECT_TRUE(g.changed().empty());
}

class UnknownChunkType : public ::testing::TestWithParam<uint16_t> {};

TEST_P(UnknownChunkType, IsPassedOverByItsSize) {
  ScopedTestMachine m;
  fill_dac(*m, 0x3E);
  GuardedSurface g(4, 2);
  // The skipped chunk's data would draw and load colours if it were taken for a known kind.
  const Bytes skipped = chunk(GetParam(), concat({color_data({{0, 2, {1, 2, 3, 4, 5, 6}}}),
                                                  Bytes(16, 0x01)}));
  const Bytes body = concat({skipped, chunk(CHUNK_COLOR_64, color_data({{7, 1, {9, 8, 7}}}))});
  decode(body, 2, placement_for(4, 2, 0, 0), g.surface);
  EXPECT_TRUE(g.changed().empty());
  EXPECT_EQ(m->dac.rgb[0], 0x3E);
  EXPECT_EQ(m->dac.rgb[7 * 3 + 0], 9);
  EXPECT_EQ(m->dac.rgb[7 * 3 + 1], 8);
  EXPECT_EQ(m->dac.rgb[7 * 3 + 2], 7);
}

INSTANTIATE_TEST_SUITE_P(Types, UnknownChunkType,
                         ::testing::Values(0, 1, 2, 3, 5, 6, 8, 9, 10, 14, 17, 18, 100, 0xFFFF),
                         [](const auto& info) { return "type_" + std::to_string(info.param); });

TEST(ChunkWalk, NextChunkIsFoundBySizeNotByWhatTheHandlerRead) {
  ScopedTestMachine m;
  GuardedSurface g(4, 1);
  // A BYTE_RUN chunk padded with 5 bytes its decoder never reads, then a LITERAL chunk.
  const Bytes byte_run = concat({{0, 4, 3}, Bytes(5, 0x44)});
  const Bytes body = concat({chunk(CHUNK_BYTE_RUN, byte_run), chunk(CHUNK_COLOR_64, color_data({})),
                             chunk(CHUNK_DELTA_FLI, {0, 0, 1, 0, 1, 2, 1, 9})});
  decode(body, 3, placement_for(4, 1, 0, 0), g.surface);
  EXPECT_EQ(g.changed(), row_of(0, 0, {3, 3, 9, 3}));
}

TEST(ChunkWalk, AChunkReadsNoFurtherThanItsOwnSize) {
  ScopedTestMachine m;
  GuardedSurface g(4, 1);
  // A LITERAL chunk that holds only 2 of its 4 pixels, then a chunk whose bytes it must not take
  // for the rest of its row: the row stops after the two it has.
  const Bytes body = concat({chunk(CHUNK_LITERAL, {5, 6}), chunk(CHUNK_DELTA_FLI, {0, 0, 1, 0, 1, 3, 1, 9})});
  decode(body, 2, placement_for(4, 1, 0, 0), g.surface);
  EXPECT_EQ(g.changed(), join({row_of(0, 0, {5, 6}), row_of(3, 0, {9})}));
}

TEST(ChunkWalk, ChunksTakeEffectInFileOrder) {
  ScopedTestMachine m;
  GuardedSurface g(2, 1);
  const Bytes body = concat({chunk(CHUNK_LITERAL, {5, 6}), chunk(CHUNK_BLACK, {}),
                             chunk(CHUNK_DELTA_FLI, {0, 0, 1, 0, 1, 1, 1, 7})});
  decode(body, 3, placement_for(2, 1, 0, 0), g.surface);
  EXPECT_EQ(g.changed(), row_of(0, 0, {0, 7}));
}

TEST(ChunkWalk, LastChunkWhoseSizeRunsPastTheFrameStillDecodes) {
  // The first frame of the shipped animation: 256 colours, then a BLACK chunk claiming 778
  // bytes of which only its own 6 are there.
  ScopedTestMachine m;
  fill_dac(*m, 0x3E);
  GuardedSurface g(6, 3);
  const Bytes rgb = triples_for(0, 256, 1);
  const Bytes body = concat({chunk(CHUNK_COLOR_64, full_palette_data(rgb)),
                             chunk_sized(778, CHUNK_BLACK, {})});
  ASSERT_EQ(body.size(), 784u);
  decode(body, 2, placement_for(4, 2, 1, 1), g.surface);
  for (size_t i = 0; i < 768; ++i) ASSERT_EQ(m->dac.rgb[i], rgb[i]);
  EXPECT_EQ(g.changed(), join({row_of(1, 1, {0, 0, 0, 0}), row_of(1, 2, {0, 0, 0, 0})}));
}

TEST(ChunkWalk, SizeZeroHandlesTheChunkOnceAndEndsTheWalk) {
  ScopedTestMachine m;
  GuardedSurface g(4, 1);
  // Handling a chunk again at the same place would only load the same colours again; the walk
  // stops instead. Each DAC port write costs machine time, which shows how often it ran.
  const Bytes colours = full_palette_data(triples_for(0, 256, 2));
  const Bytes once = chunk(CHUNK_COLOR_64, colours);
  const Bytes body = concat({chunk_sized(0, CHUNK_COLOR_64, colours), chunk(CHUNK_BLACK, {})});
  MachineTime start = machine_now(*m);
  decode(once, 1, placement_for(4, 1, 0, 0), g.surface);
  const MachineTime cost_once = machine_now(*m) - start;
  start = machine_now(*m);
  decode(body, 30000, placement_for(4, 1, 0, 0), g.surface);
  const MachineTime cost_walk = machine_now(*m) - start;
  EXPECT_GE(cost_once, 1024u) << "256 entries of four port writes";
  EXPECT_LT(cost_walk, 2 * cost_once);
  EXPECT_EQ(m->dac.rgb[3], 3) << "entry 1 took its red";
  EXPECT_TRUE(g.changed().empty()) << "the chunk behind cannot be found";
}

TEST(ChunkWalk, SizeSmallerThanTheHeaderEndsTheWalkAfterItsChunk) {
  ScopedTestMachine m;
  GuardedSurface g(2, 1);
  const Bytes body = concat({chunk_sized(3, CHUNK_LITERAL, {4, 5}), chunk(CHUNK_BLACK, {})});
  decode(body, 2, placement_for(2, 1, 0, 0), g.surface);
  EXPECT_EQ(g.changed(), row_of(0, 0, {4, 5}));
}

TEST(ChunkWalk, ChunkHeaderCutOffByTheBodyEndsTheWalk) {
  ScopedTestMachine m;
  GuardedSurface g(2, 1);
  const Bytes body = concat({chunk(CHUNK_LITERAL, {4, 5}), {9, 0, 0, 0, CHUNK_BLACK}});
  decode(body, 2, placement_for(2, 1, 0, 0), g.surface);
  EXPECT_EQ(g.changed(), row_of(0, 0, {4, 5}));
}

TEST(ChunkWalk, ChunkCountSmallerThanTheChunksStopsAtTheCount) {
  ScopedTestMachine m;
  GuardedSurface g(2, 1);
  const Bytes body = concat({chunk(CHUNK_LITERAL, {4, 5}), chunk(CHUNK_BLACK, {})});
  decode(body, 1, placement_for(2, 1, 0, 0), g.surface);
  EXPECT_EQ(g.changed(), row_of(0, 0, {4, 5}));
}

TEST(ChunkTypes, EveryHandledKindHasAHandlerAndAName) {
  for (uint16_t type : {CHUNK_COLOR_256, CHUNK_DELTA_FLC, CHUNK_COLOR_64, CHUNK_DELTA_FLI,
                        CHUNK_BLACK, CHUNK_BYTE_RUN, CHUNK_LITERAL}) {
    EXPECT_NE(chunk_handler(type), nullptr) << type;
    EXPECT_NE(chunk_type_name(type), nullptr) << type;
  }
  EXPECT_EQ(chunk_handler(CHUNK_COLOR_64), decode_color_64);
  EXPECT_EQ(chunk_handler(CHUNK_COLOR_256), decode_color_256);
  EXPECT_EQ(chunk_handler(18), nullptr);
  EXPECT_STREQ(chunk_type_name(CHUNK_DELTA_FLI), "DELTA_FLI");
}


// Between two moments the picture may be seen (on the VGA a colour chunk's port writes may
// begin a retrace; a memory surface with its own palette is seen only after the frame), only the
// last BLACK clears, a BLACK with nothing drawn since the last one is not done again, and when
// the flic covers the surface nothing drawn before such a last BLACK is drawn at all. Every
// picture and palette is the one that handing each chunk to its handler in turn gives.
struct ClearCase {
  const char* name;
  std::vector<Bytes> chunks;
  bool covering;       // the flic covers the 6 x 2 surface; else it is 4 x 2 at column 1
  bool own_palette;    // a memory surface with its own palette; else the colours go to the DAC
  uint32_t handed_on;  // chunks that reach their handler
};

class RepeatedClears : public ::testing::TestWithParam<ClearCase> {};

TEST_P(RepeatedClears, DrawOnlyWhatCanShow) {
  const ClearCase& c = GetParam();
  const Bytes body = concat(c.chunks);
  const auto count = static_cast<uint16_t>(c.chunks.size());
  const FlicPlacement placement = c.covering ? placement_for(6, 2, 0, 0) : placement_for(4, 2, 1, 0);
  ScopedTestMachine m;
  uint8_t every_palette[768] = {};
  uint8_t palette[768] = {};
  fill_dac(*m, 0);
  GuardedSurface every(6, 2);
  if (c.own_palette) every.surface.palette = every_palette;
  ChunkWalk walk = start_chunk_walk(read_position(body.data(), static_cast<uint32_t>(body.size())), count);
  ChunkHeader header{};
  ReadPosition data{};
  while (next_chunk(walk, &header, &data)) {
    if (chunk_handler(header.type) != nullptr) chunk_handler(header.type)(data, placement, every.surface);
  }
  if (!c.own_palette) std::copy(std::begin(m->dac.rgb), std::end(m->dac.rgb), every_palette);
  fill_dac(*m, 0);
  GuardedSurface g(6, 2);
  if (c.own_palette) g.surface.palette = palette;
  EXPECT_EQ(decode_frame_chunks(placement, frame_with(count), read_position(body.data(), static_cast<uint32_t>(body.size())),
                                g.surface),
            c.handed_on);
  if (!c.own_palette) std::copy(std::begin(m->dac.rgb), std::end(m->dac.rgb), palette);
  EXPECT_EQ(g.changed(), every.changed());
  EXPECT_TRUE(std::equal(std::begin(palette), std::end(palette), every_palette));
  EXPECT_TRUE(g.guards_intact());
}

std::vector<Bytes> repeated(const Bytes& one, size_t times) { return std::vector<Bytes>(times, one); }

std::vector<Bytes> with(std::vector<Bytes> front, const std::vector<Bytes>& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

// Appended in place: the cases are built when the suite starts, so a copy of the whole list at
// every turn would be paid by every process that runs one case of it.
std::vector<Bytes> taken_in_turn(const std::vector<Bytes>& pattern, size_t times) {
  std::vector<Bytes> out;
  out.reserve(pattern.size() * times);
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
  return out;
}

const Bytes BLACK = chunk(CHUNK_BLACK, {});
const Bytes LITERAL = chunk(CHUNK_LITERAL, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
const Bytes DELTA = chunk(CHUNK_DELTA_FLI, {1, 0, 1, 0, 1, 2, 1, 9});
// Drawn at column 5, right of a 4-column flic at column 1: no BLACK of that flic clears it.
const Bytes DELTA_OUTSIDE = chunk(CHUNK_DELTA_FLI, {0, 0, 1, 0, 1, 4, 0xFE, 3});
const Bytes COLOURS = chunk(CHUNK_COLOR_64, color_data({{3, 1, {10, 20, 30}}}));
const Bytes OTHER_TYPE = chunk(18, {1, 2, 3});

INSTANTIATE_TEST_SUITE_P(
    Frames, RepeatedClears,
    ::testing::Values(
        ClearCase{"thousands_of_blacks_clear_once", repeated(BLACK, 5000), false, false, 1},
        ClearCase{"colours_between_do_not_draw", {BLACK, COLOURS, BLACK, COLOURS, BLACK}, false, false, 3},
        ClearCase{"other_types_between_do_not_draw", {BLACK, OTHER_TYPE, BLACK}, false, false, 1},
        ClearCase{"a_picture_between_is_cleared", {BLACK, LITERAL, BLACK, BLACK}, false, false, 2},
        ClearCase{"a_delta_between_is_cleared", {LITERAL, BLACK, BLACK, DELTA, BLACK, DELTA}, false, false, 4},
        ClearCase{"a_picture_before_is_cleared", with({LITERAL}, repeated(BLACK, 100)), false, false, 2},
        ClearCase{"drawing_outside_the_flic_stays", {DELTA_OUTSIDE, BLACK, DELTA, BLACK}, false, false, 3},
        ClearCase{"clears_and_drawing_in_turn_cost_one_clear",
                  with(taken_in_turn({BLACK, LITERAL, DELTA_OUTSIDE}, 1000), {BLACK}), false, false, 2001},
        ClearCase{"covering_drawing_before_the_last_clear_is_unseen",
                  {LITERAL, BLACK, DELTA, OTHER_TYPE, BLACK, COLOURS, BLACK, LITERAL, DELTA}, true, false, 4},
        ClearCase{"covering_without_a_black_draws_everything", {LITERAL, DELTA, COLOURS, DELTA}, true, false, 4},
        // Each colour chunk on the VGA may show the picture: a stretch up to it keeps its clear.
        ClearCase{"colours_on_the_vga_keep_the_clear_before_them",
                  {BLACK, LITERAL, COLOURS, BLACK, LITERAL, COLOURS, BLACK}, true, false, 7},
        ClearCase{"colours_of_a_memory_surface_show_nothing",
                  {BLACK, LITERAL, COLOURS, BLACK, LITERAL, COLOURS, BLACK}, true, true, 3},
        ClearCase{"covering_clears_and_draws_in_turn_on_the_vga",
                  with(taken_in_turn({BLACK, LITERAL, COLOURS, DELTA}, 2000), {BLACK, DELTA}), true, false, 6002},
        ClearCase{"covering_clears_and_draws_in_turn_on_a_memory_surface",
                  with(taken_in_turn({BLACK, LITERAL, COLOURS, DELTA}, 2000), {BLACK, DELTA}), true, true, 2002}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

// What the monitor sees on the VGA: the picture at every retrace that a colour chunk's port
// writes begin in the middle of a frame is the one that handing each chunk on in turn shows.
struct SeenPictures {
  const GuardedSurface* surface;
  std::vector<std::vector<Pixel>> seen;
};

// The fixture's front-end state is its own, so the pictures are kept here.
SeenPictures* g_pictures = nullptr;

void remember_picture(Machine&, void*) { g_pictures->seen.push_back(g_pictures->surface->changed()); }

TEST(ClearsOnTheVga, ARetraceBetweenTheChunksSeesTheSamePictures) {
  const Bytes all_colours = chunk(CHUNK_COLOR_64, full_palette_data(triples_for(0, 256, 5)));
  const std::vector<Bytes> chunks = taken_in_turn({BLACK, LITERAL, all_colours, DELTA, BLACK, DELTA}, 40);
  const Bytes body = concat(chunks);
  const auto count = static_cast<uint16_t>(chunks.size());
  const FlicPlacement placement = placement_for(6, 2, 0, 0);
  std::vector<std::vector<Pixel>> seen[2];
  for (int decoder = 0; decoder < 2; ++decoder) {
    ScopedTestMachine m;
    GuardedSurface g(6, 2);
    SeenPictures pictures{&g, {}};
    g_pictures = &pictures;
    m->frontend.on_retrace = remember_picture;
    const ReadPosition at = read_position(body.data(), static_cast<uint32_t>(body.size()));
    if (decoder == 0) {
      ChunkWalk walk = start_chunk_walk(at, count);
      ChunkHeader header{};
      ReadPosition data{};
      while (next_chunk(walk, &header, &data)) chunk_handler(header.type)(data, placement, g.surface);
    } else {
      decode_frame_chunks(placement, frame_with(count), at, g.surface);
    }
    m->frontend.on_retrace = nullptr;
    g_pictures = nullptr;
    seen[decoder] = pictures.seen;
  }
  ASSERT_GT(seen[0].size(), 2u) << "the colour chunks began no retraces";
  EXPECT_EQ(seen[1], seen[0]);
}

}  // namespace
