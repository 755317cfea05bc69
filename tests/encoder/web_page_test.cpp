// The page packer: the flic rides in a custom section behind the WebAssembly image, the slot
// points at it, and a self-contained page carries the loader and the program in its elements.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flic/animation_slot.h"
#include "tests/encoder/pack_fixtures.h"
#include "tools/encoder/output_file.h"
#include "tools/pack/web_page.h"

namespace {

// Hand-assembles tiny WebAssembly modules, runs them through the packer and parses the results
// with its own small reader, so the packer is checked against the binary format instead of against
// its own code. A module goes from small_wasm through pack_wasm_bytes, is split by sections_of and
// data_segments, and is laid out in a mock memory by slot_in_memory. The page tests feed text to
// inline_page, or files in a temporary folder to write_web_page, and look for the encoded program
// and the loader between their tags.
constexpr size_t MARKER = ANIMATION_OFFSET_MARKER_BYTES;
// Both elements are empty, since inline_page refuses one that already has content. There is no
// head either, which the last check of the mark relies on.
const char PAGE[] =
    "<html><script id=\"glimmerhold-wasm\" type=\"application/octet-stream\"></script>\n"
    "<script id=\"glimmerhold-js\" type=\"text/plain\"></script></html>";

// 1044: the segment's load address plus the 20 filler bytes that small_wasm puts before the
// marker.
constexpr uint32_t SLOT_ADDRESS = 1024 + 20;

// Byte by byte: gcc's bounds warning misreads a vector insert of a short list.
void append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) out.push_back(b);
}

// A module whose data section holds the slot 20 bytes into a segment at address 1024, as the
// compiler lays it out; `trimmed` leaves out the zeros at the slot's end (its NUL and value) and
// puts another segment behind it, as the optimiser does.
std::vector<uint8_t> small_wasm(bool trimmed = false) {
  std::vector<uint8_t> data(20, 0x41);
  const char* marker = animation_offset_marker();
  data.insert(data.end(), marker, marker + (trimmed ? MARKER - 1 : MARKER));
  if (!trimmed) append(data, {0, 0, 0, 0, 7, 7});
  std::vector<uint8_t> section;
  // Segment count, flag 0 (active, memory 0), then the offset expression: i32.const, the address,
  // end. The address bytes 0x80 0x08 are LEB128 for 0 + (8 << 7) = 1024.
  append(section, {static_cast<uint8_t>(trimmed ? 2 : 1), 0, 0x41, 0x80, 0x08, 0x0B,
                   static_cast<uint8_t>(data.size())});
  for (uint8_t b : data) section.push_back(b);
  // 0xB0 0x08 is 0x30 + 1024 = 1072, which leaves 28 bytes from the slot's start at 1044 for the
  // marker and its four-byte value.
  if (trimmed) append(section, {0, 0x41, 0xB0, 0x08, 0x0B, 3, 9, 9, 9});  // at 1072
  const uint8_t head[10] = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00, 11,
                            static_cast<uint8_t>(section.size())};
  std::vector<uint8_t> wasm(sizeof head + section.size());
  std::copy(head, head + sizeof head, wasm.begin());
  std::copy(section.begin(), section.end(), wasm.begin() + sizeof head);
  return wasm;
}

// Reads an unsigned LEB128 number and leaves `at` on the byte behind it. The checked at() throws
// on a number cut off by the end, which fails the test instead of reading past the vector.
uint64_t leb128_at(const std::vector<uint8_t>& b, size_t& at) {
  uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    uint8_t byte = b.at(at++);
    value |= uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

struct Section {
  uint8_t id;
  size_t start;  // first byte of the body
  size_t size;
};

// Every section of a module, as a browser walks them; the walk must end exactly at the end.
std::vector<Section> sections_of(const std::vector<uint8_t>& wasm) {
  std::vector<Section> found;
  // The first section follows four magic bytes and a four-byte version.
  size_t at = 8;
  while (at < wasm.size()) {
    uint8_t id = wasm[at++];
    size_t size = leb128_at(wasm, at);
    found.push_back({id, at, size});
    at += size;
  }
  EXPECT_EQ(at, wasm.size());
  return found;
}

std::string base64_of(const std::string& text) {
  std::string out;
  EXPECT_EQ(inline_page(PAGE, "", std::vector<uint8_t>(text.begin(), text.end()), out), 0);
  // 14 is the length of the searched text itself, so `from` is the first character of the
  // element's content.
  size_t from = out.find("octet-stream\">") + 14;
  return out.substr(from, out.find("</script>", from) - from);
}

// The fatal assertion needs a void function, and it leaves only this helper: the calling test
// carries on after a failed write.
void put(const TempDir& dir, const char* name, const std::string& text) {
  ASSERT_EQ(write_file_replacing(dir.file(name), std::vector<uint8_t>(text.begin(), text.end())), 0);
}

struct Segment {
  uint32_t address;
  std::vector<uint8_t> data;
};

// Accepts only active segments with an i32.const address. That address is signed LEB128 in the
// format; the unsigned reader gives the same value as long as bit 6 of the last byte is clear, as
// it is in 0x08.
std::vector<Segment> data_segments(const std::vector<uint8_t>& wasm, const Section& section) {
  std::vector<Segment> found;
  size_t at = section.start;
  size_t count = leb128_at(wasm, at);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(wasm.at(at++), 0);
    EXPECT_EQ(wasm.at(at++), 0x41);
    uint32_t address = static_cast<uint32_t>(leb128_at(wasm, at));
    EXPECT_EQ(wasm.at(at++), 0x0B);
    size_t size = leb128_at(wasm, at);
    found.push_back({address, std::vector<uint8_t>(wasm.begin() + at, wasm.begin() + at + size)});
    at += size;
  }
  // Ending exactly here shows that the count and both kinds of size were kept in step when the
  // packer lengthened a segment.
  EXPECT_EQ(at, section.start + section.size);
  return found;
}

// The value the program reads from its slot once the module is in memory.
uint32_t slot_in_memory(const std::vector<uint8_t>& wasm) {
  // Memory starts as zeros, as in a fresh instance, so a marker whose NUL was trimmed from the
  // file still compares equal below.
  std::vector<uint8_t> memory(4096, 0);
  for (const Segment& s : data_segments(wasm, sections_of(wasm).at(0))) {
    std::copy(s.data.begin(), s.data.end(), memory.begin() + s.address);
  }
  EXPECT_TRUE(std::equal(memory.begin() + SLOT_ADDRESS, memory.begin() + SLOT_ADDRESS + MARKER,
                         animation_offset_marker()));
  const uint8_t* v = memory.data() + SLOT_ADDRESS + MARKER;
  // Little-endian, as WebAssembly loads it. The top byte is widened first because shifting an int
  // by 24 could reach its sign bit.
  return v[0] | v[1] << 8 | v[2] << 16 | uint32_t{v[3]} << 24;
}

// The parameter is small_wasm's `trimmed`.
class PackWasm : public ::testing::TestWithParam<bool> {};

TEST_P(PackWasm, TheFlicIsTheBodyOfACustomSectionAndTheSlotInMemoryPointsAtIt) {
  std::vector<uint8_t> wasm = small_wasm(GetParam());
  std::vector<uint8_t> flic = small_flic();
  std::vector<uint8_t> out;
  PackReport report;
  ASSERT_EQ(pack_wasm_bytes(wasm, flic, out, report), 0);

  std::vector<Section> sections = sections_of(out);
  ASSERT_EQ(sections.size(), 2u);
  const Section& custom = sections[1];
  EXPECT_EQ(custom.id, 0);
  size_t name_at = custom.start;
  size_t name_size = leb128_at(out, name_at);
  EXPECT_EQ(std::string(out.begin() + name_at, out.begin() + name_at + name_size), "glimmerhold.animation");
  size_t flic_at = name_at + name_size;
  // The flic must run to the end of the file with nothing behind it, so its offset is also the
  // size of everything before it.
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + flic_at, out.end()), flic);
  EXPECT_EQ(report.image_bytes, flic_at);
  EXPECT_EQ(slot_in_memory(out), flic_at);

  // Every other byte of memory is as the module had it.
  std::vector<Segment> before = data_segments(wasm, sections_of(wasm).at(0));
  std::vector<Segment> after = data_segments(out, sections[0]);
  // A trimmed slot is completed by growing its own segment, not by adding another one.
  ASSERT_EQ(before.size(), after.size());
  EXPECT_EQ(before[0].address, after[0].address);
  // 20 filler bytes and the marker without its NUL: the longest stretch that both forms of the
  // module hold in the file.
  EXPECT_TRUE(std::equal(before[0].data.begin(), before[0].data.begin() + 20 + MARKER - 1, after[0].data.begin()));
  if (GetParam()) {
    EXPECT_EQ(after[1].address, before[1].address);
    EXPECT_EQ(after[1].data, before[1].data);
  }
}

INSTANTIATE_TEST_SUITE_P(SlotBytes, PackWasm, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CutOffByTheOptimiser" : "InTheFile"; });

TEST(PackWasm, RefusesASlotWhosePlaceAnotherSegmentTakes) {
  std::vector<uint8_t> wasm = small_wasm(true);
  // The segment behind the slot moved to the slot's value.
  const size_t second = wasm.size() - 9;
  // Rewrites the two address bytes of the nine-byte last segment: the low seven bits with the
  // continuation bit, then the rest.
  wasm[second + 2] = static_cast<uint8_t>(0x80 | ((SLOT_ADDRESS + MARKER) & 0x7F));
  wasm[second + 3] = static_cast<uint8_t>((SLOT_ADDRESS + MARKER) >> 7);
  std::vector<uint8_t> out;
  PackReport report;
  EXPECT_EQ(pack_wasm_bytes(wasm, small_flic(), out, report), PAGE_NOT_WASM);
}

TEST(PackWasmInput, RefusesWhatIsNotAModuleOrHasNoSlot) {
  std::vector<uint8_t> out;
  PackReport report;
  std::vector<uint8_t> elf;
  // Ten bytes, longer than a module's header, so the refusal rests on the magic and not on the
  // length.
  append(elf, {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0});
  EXPECT_EQ(pack_wasm_bytes(elf, small_flic(), out, report), PAGE_NOT_WASM);
  std::vector<uint8_t> bare;
  append(bare, {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00});
  EXPECT_EQ(pack_wasm_bytes(bare, small_flic(), out, report), PACK_NO_MARKER);
  EXPECT_EQ(pack_wasm_bytes(small_wasm(), {1, 2, 3}, out, report), PACK_NOT_A_FLIC);
}

TEST(InlinePage, Base64OfEveryRemainderLength) {
  const std::pair<std::string, const char*> CASES[] = {{"", ""},
                                                       {"M", "TQ=="},
                                                       {"Ma", "TWE="},
                                                       {"Man", "TWFu"},
                                                       {std::string("\xFF\xFE\xFD\x00", 4), "//79AA=="}};
  for (const auto& [text, expected] : CASES) EXPECT_EQ(base64_of(text), expected) << text;
}

TEST(InlinePage, PutsTheLoaderAndTheProgramIntoTheirElements) {
  std::string out;
  ASSERT_EQ(inline_page(PAGE, "run();", {'M', 'a', 'n'}, out), 0);
  EXPECT_NE(out.find("octet-stream\">TWFu</script>"), std::string::npos);
  EXPECT_NE(out.find("text/plain\">run();</script>"), std::string::npos);
}

TEST(InlinePage, RefusesALoaderThatWouldEndItsElementAndAPageWithoutElements) {
  std::string out;
  // HTML matches end tags without regard to case, and a script element ends there even inside a
  // string literal.
  EXPECT_EQ(inline_page(PAGE, "a = '</SCRIPT>';", {1}, out), PAGE_SCRIPT_CLOSES);
  EXPECT_EQ(inline_page("<html></html>", "run();", {1}, out), PAGE_NO_PLACE);
  // The first element with the id already has content; the empty one behind it must not be taken
  // instead.
  std::string filled = "<script id=\"glimmerhold-wasm\" type=\"application/octet-stream\">AA</script>";
  EXPECT_EQ(inline_page(filled + PAGE, "run();", {1}, out), PAGE_NO_PLACE);
}

TEST(WriteWebPage, AFolderOfThreeFilesOrOneSelfContainedPage) {
  TempDir dir;
  put(dir, "index.html", PAGE);
  put(dir, "glimmerhold.js", "start();");
  std::vector<uint8_t> wasm = small_wasm();
  ASSERT_EQ(write_file_replacing(dir.file("glimmerhold.wasm"), wasm), 0);
  ASSERT_EQ(write_file_replacing(dir.file("my.fli"), small_flic()), 0);

  PackReport report;
  ASSERT_EQ(write_web_page(dir.path, dir.file("my.fli"), dir.file("site"), report), 0);
  std::vector<uint8_t> html, script, program;
  ASSERT_TRUE(read_whole_file(dir.file("site/index.html"), html));
  ASSERT_TRUE(read_whole_file(dir.file("site/glimmerhold.js"), script));
  ASSERT_TRUE(read_whole_file(dir.file("site/glimmerhold.wasm"), program));
  EXPECT_EQ(std::string(html.begin(), html.end()), PAGE);
  EXPECT_EQ(program.size(), report.image_bytes + report.flic_bytes);

  // The same call writes a folder for `site` and a single page for a name ending in .html.
  ASSERT_EQ(write_web_page(dir.path, dir.file("my.fli"), dir.file("one.html"), report), 0);
  std::vector<uint8_t> page;
  ASSERT_TRUE(read_whole_file(dir.file("one.html"), page));
  std::string text(page.begin(), page.end());
  EXPECT_NE(text.find("text/plain\">start();</script>"), std::string::npos);
  // Eleven characters carry 66 bits: the 64 of the header and the top two of the next byte, the
  // section id 11, which are zero.
  EXPECT_NE(text.find("octet-stream\">AGFzbQEAAAA"), std::string::npos);  // "\0asm" 1 0 0 0
}

// A page pack --web wrote is known by its mark, so that it alone is replaced without --force;
// the web build's own page, other HTML, a link to a packed page and a missing file are not.
TEST(WriteWebPage, OnlyAPageItWroteCarriesTheMark) {
  TempDir dir;
  put(dir, "index.html", "<!DOCTYPE html>\n<html><head>\n<title>x</title></head><body>" + std::string(PAGE) + "</body></html>");
  put(dir, "glimmerhold.js", "start();");
  ASSERT_EQ(write_file_replacing(dir.file("glimmerhold.wasm"), small_wasm()), 0);
  ASSERT_EQ(write_file_replacing(dir.file("my.fli"), small_flic()), 0);
  PackReport report;
  ASSERT_EQ(write_web_page(dir.path, dir.file("my.fli"), dir.file("one.html"), report), 0);
  std::vector<uint8_t> page;
  ASSERT_TRUE(read_whole_file(dir.file("one.html"), page));
  const std::string text(page.begin(), page.end());
  // The mark has to follow the first head tag directly, on a line of its own.
  EXPECT_EQ(text.find(std::string("<head>\n") + PAGE_MARK + "\n"), text.find("<head>"));
  EXPECT_TRUE(is_packed_page(dir.file("one.html")));
  put(dir, "mine.html", "<html><head></head><body>my own page</body></html>");
  ASSERT_EQ(::symlink(dir.file("one.html").c_str(), dir.file("link.html").c_str()), 0);
  for (const char* name : {"index.html", "mine.html", "link.html", "missing.html"}) {
    EXPECT_FALSE(is_packed_page(dir.file(name))) << name;
  }
  // A page without a head gets the mark before its program.
  std::string headless;
  ASSERT_EQ(inline_page(PAGE, "run();", {1}, headless), 0);
  // find gives npos, the largest value, for a mark that is absent, so this also fails when there
  // is none.
  EXPECT_LT(headless.find(PAGE_MARK), headless.find("octet-stream"));
}

TEST(WriteWebPage, AMissingWebBuildOrFlicIsNamedAndNothingIsWritten) {
  TempDir dir;
  PackReport report;
  // The flic is missing here too, so this also fixes the order: the web build is reported first.
  EXPECT_EQ(write_web_page(dir.file("no-build"), dir.file("my.fli"), dir.file("out.html"), report),
            PAGE_NO_WEB_BUILD);
  EXPECT_EQ(report.failed_path, dir.file("no-build/index.html"));
  put(dir, "index.html", PAGE);
  put(dir, "glimmerhold.js", "start();");
  ASSERT_EQ(write_file_replacing(dir.file("glimmerhold.wasm"), small_wasm()), 0);
  EXPECT_EQ(write_web_page(dir.path, dir.file("my.fli"), dir.file("out.html"), report), PACK_READ_FAILED);
  EXPECT_EQ(report.failed_path, dir.file("my.fli"));
  EXPECT_NE(::access(dir.file("out.html").c_str(), F_OK), 0);
}

}  // namespace
