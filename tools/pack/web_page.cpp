/*
 * Builds the web version of the program with a flic inside it, as one page or as a folder of three
 * files. write_web_page reads the page, script and WebAssembly module of a build, then the flic.
 * pack_wasm_bytes gives the animation slot back any bytes cut from its data segment and appends
 * the flic as a custom section at the module's end. For a single page, inline_page puts module and
 * script into empty elements; a folder gets page and script as they were read. A result below zero
 * stops the work, and the PackReport carries the path and system error to the printing.
 */
#include "tools/pack/web_page.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "flic/animation_slot.h"
#include "tools/encoder/output_file.h"
#include "tools/pack/pack_report.h"

namespace {

constexpr uint8_t WASM_MAGIC[8] = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
constexpr uint8_t CUSTOM_SECTION = 0;
constexpr char SECTION_NAME[] = "glimmerhold.animation";

// The page's empty elements that a self-contained page fills.
constexpr char PROGRAM_ELEMENT[] = "<script id=\"glimmerhold-wasm\" type=\"application/octet-stream\">";
constexpr char SCRIPT_ELEMENT[] = "<script id=\"glimmerhold-js\" type=\"text/plain\">";

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC
// 02. The loop runs at least once, so 0 still gives one byte.
void append_leb128(std::vector<uint8_t>& out, uint64_t value) {
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out.push_back(byte);
  } while (value != 0);
}

// A read position in bytes it does not own. Once a number fails to read, bad stays set, so it can
// be tested after several reads.
struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at;
  bool bad;
};

// Gives 0 and sets bad when the bytes run out or ten in a row all announce another.
uint64_t read_leb128(Reader& r) {
  uint64_t value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (r.at >= r.bytes.size()) break;
    const uint8_t byte = r.bytes[r.at++];
    value |= uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) return value;
  }
  r.bad = true;
  return 0;
}

constexpr uint8_t DATA_SECTION = 11;
constexpr uint8_t I32_CONST = 0x41;
constexpr uint8_t END = 0x0B;

// The optimiser leaves the zero bytes at the end of a data segment out of the file (memory starts
// zeroed), and the slot ends in zeros until packed: the marker's NUL and the value's four bytes
// may be missing behind its text. This gives that segment the slot's bytes back, so that the
// packed value reaches memory.
// The module is rewritten only when the bytes are missing; false when it cannot be read or the
// slot's place is taken by another segment.
bool restore_slot_bytes(std::vector<uint8_t>& wasm) {
  const uint8_t* marker = reinterpret_cast<const uint8_t*>(animation_offset_marker());
  Reader r{wasm, 8, false};
  while (r.at < wasm.size() && !r.bad) {
    // Kept so that the section can be replaced from its id byte on, size field included.
    const size_t section_start = r.at;
    const uint8_t id = wasm[r.at++];
    const uint64_t size = read_leb128(r);
    const size_t body = r.at;
    if (r.bad || body + size > wasm.size()) return false;
    r.at = body + size;
    if (id != DATA_SECTION) continue;

    Reader d{wasm, body, false};
    const uint64_t count = read_leb128(d);
    std::vector<uint8_t> rebuilt;
    append_leb128(rebuilt, count);
    bool changed = false;
    uint64_t grown_end = 0;  // memory address the grown segment now reaches
    for (uint64_t i = 0; i < count && !d.bad; ++i) {
      const size_t head = d.at;
      const uint64_t flags = read_leb128(d);
      uint64_t address = 0;
      // Flags 0 mean an active segment with an address, 1 a passive one without; a segment that
      // names its memory is refused.
      if (flags == 0) {
        if (d.at >= wasm.size() || wasm[d.at++] != I32_CONST) return false;
        address = read_leb128(d);  // small non-negative offsets: the signed form reads the same
        if (d.at >= wasm.size() || wasm[d.at++] != END) return false;
      } else if (flags != 1) {
        return false;
      }
      rebuilt.insert(rebuilt.end(), wasm.begin() + static_cast<long>(head), wasm.begin() + static_cast<long>(d.at));
      const uint64_t length = read_leb128(d);
      if (d.bad || d.at + length > body + size) return false;
      std::vector<uint8_t> data(wasm.begin() + static_cast<long>(d.at), wasm.begin() + static_cast<long>(d.at + length));
      d.at += length;
      // Segments are copied to memory in order, so a later one reaching into the last four bytes
      // of the grown slot would overwrite the packed value. With grown_end 1040, a segment of 8
      // bytes at 1030 ends at 1038, past 1036, and is refused.
      if (flags == 0 && grown_end != 0 && address < grown_end && address + length > grown_end - 4) return false;
      // The marker's text without its NUL, which may be cut off with the value.
      const size_t text = ANIMATION_OFFSET_MARKER_BYTES - 1;
      auto found = std::search(data.begin(), data.end(), marker, marker + text);
      if (found != data.end() && !changed) {
        const size_t slot_end = static_cast<size_t>(found - data.begin()) + sizeof(AnimationOffsetSlot);
        if (data.size() < slot_end) {
          data.resize(slot_end, 0);
          changed = true;
          grown_end = address + data.size();
        }
      }
      // The length is encoded afresh, since growing can make the number itself longer: 127 takes
      // one byte, 128 two.
      append_leb128(rebuilt, data.size());
      rebuilt.insert(rebuilt.end(), data.begin(), data.end());
    }
    // The segments have to end exactly where the section does; otherwise the counts and lengths do
    // not agree.
    if (d.bad || d.at != body + size) return false;
    if (!changed) return true;
    std::vector<uint8_t> out(wasm.begin(), wasm.begin() + static_cast<long>(section_start));
    out.push_back(DATA_SECTION);
    append_leb128(out, rebuilt.size());
    out.insert(out.end(), rebuilt.begin(), rebuilt.end());
    out.insert(out.end(), wasm.begin() + static_cast<long>(body + size), wasm.end());
    wasm = std::move(out);
    return true;
  }
  // Reached when there is no data section. The module stays as it was, and reporting an absent
  // slot is left to pack_bytes.
  return !r.bad;
}

// Three bytes become four digits, and a short last group is padded with '=': the single byte FF
// gives "/w==".
std::string base64(const std::vector<uint8_t>& bytes) {
  static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) group |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) group |= bytes[i + 2];
    out += DIGITS[(group >> 18) & 63];
    out += DIGITS[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? DIGITS[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? DIGITS[group & 63] : '=';
  }
  return out;
}

// Fills the element that begins with `opening` (and is empty) with `content`.
bool fill_element(std::string& html, const char* opening, const std::string& content) {
  size_t at = html.find(opening);
  if (at == std::string::npos) return false;
  at += std::strlen(opening);
  // Content already between the tags makes this fail and leaves html unchanged.
  if (html.compare(at, 9, "</script>") != 0) return false;
  html.insert(at, content);
  return true;
}

// An HTML parser ends a script element at its closing tag in any letter case, so the name is
// lowered before comparing.
bool contains_script_end(const std::string& text) {
  for (size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 2)) {
    std::string tag = text.substr(at + 2, 6);
    for (char& c : tag) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tag == "script") return true;
  }
  return false;
}

std::string join(const std::string& dir, const char* name) { return dir + "/" + name; }

bool ends_with(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// errno is copied straight after the failed read, before another call can change it. The failure
// code lets the caller tell unreadable build files from an unreadable flic.
ResultCode read_into(const std::string& path, std::vector<uint8_t>& bytes, PackReport& report,
                     ResultCode failure) {
  if (read_whole_file(path, bytes)) return RESULT_SUCCESS;
  report.failed_path = path;
  report.error_number = errno;
  return failure;
}

ResultCode write_out(const std::string& path, const std::vector<uint8_t>& bytes, PackReport& report) {
  ResultCode written = write_file_replacing(path, bytes, 0644);
  if (written < 0) {
    report.failed_path = path;
    report.error_number = errno;
  }
  return written;
}

}  // namespace

ResultCode pack_wasm_bytes(const std::vector<uint8_t>& wasm, std::vector<uint8_t> flic,
                           std::vector<uint8_t>& out, PackReport& report) {
  if (wasm.size() < sizeof WASM_MAGIC || std::memcmp(wasm.data(), WASM_MAGIC, sizeof WASM_MAGIC) != 0) {
    return PAGE_NOT_WASM;
  }
  std::vector<uint8_t> image = wasm;
  // Runs before pack_bytes, which stores the image's final length in the slot as the flic's
  // offset; growing a segment later would make that wrong.
  if (!restore_slot_bytes(image)) return PAGE_NOT_WASM;
  // The section's header belongs to the image: the flic starts right behind it.
  const size_t name_bytes = sizeof SECTION_NAME - 1;
  std::vector<uint8_t> name_length;
  append_leb128(name_length, name_bytes);
  image.push_back(CUSTOM_SECTION);
  // Counts the flic although pack_bytes appends it later; that may patch the flic's size field but
  // never its length. The name has 21 bytes and its length takes one, so a 1000-byte flic gives
  // 1022.
  append_leb128(image, name_length.size() + name_bytes + flic.size());
  image.insert(image.end(), name_length.begin(), name_length.end());
  image.insert(image.end(), SECTION_NAME, SECTION_NAME + name_bytes);
  return pack_bytes(std::move(image), std::move(flic), out, report);
}

ResultCode inline_page(const std::string& html, const std::string& script,
                       const std::vector<uint8_t>& program, std::string& out) {
  // The script goes in as plain text, so a closing tag inside it would end its element early.
  // Base64 contains no '<', so the program needs no such test.
  if (contains_script_end(script)) return PAGE_SCRIPT_CLOSES;
  out = html;
  if (!fill_element(out, PROGRAM_ELEMENT, base64(program)) || !fill_element(out, SCRIPT_ELEMENT, script)) {
    return PAGE_NO_PLACE;
  }
  // Without a head tag the mark goes just before the program element, which keeps it ahead of that
  // long content for is_packed_page.
  const size_t head = out.find("<head>");
  const size_t mark_at = head != std::string::npos ? head + std::strlen("<head>") : out.find(PROGRAM_ELEMENT);
  out.insert(mark_at, std::string(head != std::string::npos ? "\n" : "") + PAGE_MARK + "\n");
  return RESULT_SUCCESS;
}

bool is_packed_page(const std::string& path) {
  // The mark is in the head, before the loader and the program: the first bytes tell.
  constexpr size_t LOOK = 64 * 1024;
  // O_NONBLOCK keeps a named pipe from holding up the open, and O_NOFOLLOW refuses a symbolic
  // link; fstat then lets only regular files be read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat about {};
  std::string start(LOOK, '\0');
  ssize_t got = 0;
  if (::fstat(fd, &about) == 0 && S_ISREG(about.st_mode)) got = ::read(fd, start.data(), LOOK);
  ::close(fd);
  if (got <= 0) return false;
  start.resize(static_cast<size_t>(got));
  return start.find(PAGE_MARK) != std::string::npos;
}

ResultCode write_web_page(const std::string& image_dir, const std::string& flic_path,
                          const std::string& out_path, PackReport& report) {
  report = PackReport{};
  std::vector<uint8_t> html;
  std::vector<uint8_t> script;
  std::vector<uint8_t> wasm;
  std::vector<uint8_t> flic;
  ResultCode result = read_into(join(image_dir, PAGE_HTML), html, report, PAGE_NO_WEB_BUILD);
  if (result >= 0) result = read_into(join(image_dir, PAGE_SCRIPT), script, report, PAGE_NO_WEB_BUILD);
  if (result >= 0) result = read_into(join(image_dir, PAGE_PROGRAM), wasm, report, PAGE_NO_WEB_BUILD);
  if (result >= 0) result = read_into(flic_path, flic, report, PACK_READ_FAILED);
  if (result < 0) return result;
  std::vector<uint8_t> program;
  // Kept apart from result because PACK_SIZE_FIXED is a success the caller still has to hear
  // about; it is returned once the writing has worked.
  const ResultCode packed = pack_wasm_bytes(wasm, std::move(flic), program, report);
  if (packed < 0) return packed;

  if (ends_with(out_path, ".html")) {
    std::string page;
    result = inline_page(std::string(html.begin(), html.end()), std::string(script.begin(), script.end()),
                         program, page);
    if (result < 0) return result;
    result = write_out(out_path, std::vector<uint8_t>(page.begin(), page.end()), report);
    return result < 0 ? result : packed;
  }
  if (::mkdir(out_path.c_str(), 0755) != 0 && errno != EEXIST) {
    report.failed_path = out_path;
    report.error_number = errno;
    return WRITE_FAILED;
  }
  // The page comes last, so it is not written when the program or the script failed.
  result = write_out(join(out_path, PAGE_PROGRAM), program, report);
  if (result >= 0) result = write_out(join(out_path, PAGE_SCRIPT), script, report);
  if (result >= 0) result = write_out(join(out_path, PAGE_HTML), html, report);
  return result < 0 ? result : packed;
}


int print_web_page_result(const char* program, ResultCode result, const PackReport& report) {
  if (result < 0) return print_pack_failure(program, status_text(result), report);
  if (result == PACK_SIZE_FIXED) {
    std::fprintf(stderr, "%s: note: the flic's size field said %u, set to %u (its length)\n", program,
                 report.old_size_field, report.flic_bytes);
  }
  return 0;
}
