#include "tools/pack/web_page.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/encoder/output_file.h"

namespace {

constexpr uint8_t WASM_MAGIC[8] = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};
constexpr uint8_t CUSTOM_SECTION = 0;
constexpr char SECTION_NAME[] = "glimmerhold.animation";

// The page's empty elements that a self-contained page fills.
constexpr char PROGRAM_ELEMENT[] = "<script id=\"glimmerhold-wasm\" type=\"application/octet-stream\">";
constexpr char SCRIPT_ELEMENT[] = "<script id=\"glimmerhold-js\" type=\"text/plain\">";

void append_leb128(std::vector<uint8_t>& out, uint64_t value) {
  do {
    uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out.push_back(byte);
  } while (value != 0);
}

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
  if (html.compare(at, 9, "</script>") != 0) return false;
  html.insert(at, content);
  return true;
}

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

ResultCode read_into(const std::string& path, std::vector<uint8_t>& bytes, PackReport& report,
                     ResultCode failure) {
  if (read_whole_file(path, bytes)) return ENCODE_OK;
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
  // The section's header belongs to the image: the flic starts right behind it.
  std::vector<uint8_t> image = wasm;
  const size_t name_bytes = sizeof SECTION_NAME - 1;
  std::vector<uint8_t> name_length;
  append_leb128(name_length, name_bytes);
  image.push_back(CUSTOM_SECTION);
  append_leb128(image, name_length.size() + name_bytes + flic.size());
  image.insert(image.end(), name_length.begin(), name_length.end());
  image.insert(image.end(), SECTION_NAME, SECTION_NAME + name_bytes);
  return pack_bytes(std::move(image), std::move(flic), out, report);
}

ResultCode inline_page(const std::string& html, const std::string& script,
                       const std::vector<uint8_t>& program, std::string& out) {
  if (contains_script_end(script)) return PAGE_SCRIPT_CLOSES;
  out = html;
  if (!fill_element(out, PROGRAM_ELEMENT, base64(program)) || !fill_element(out, SCRIPT_ELEMENT, script)) {
    return PAGE_NO_PLACE;
  }
  return ENCODE_OK;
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
    return PACK_READ_FAILED;
  }
  result = write_out(join(out_path, PAGE_PROGRAM), program, report);
  if (result >= 0) result = write_out(join(out_path, PAGE_SCRIPT), script, report);
  if (result >= 0) result = write_out(join(out_path, PAGE_HTML), html, report);
  return result < 0 ? result : packed;
}

const char* web_page_result_text(ResultCode code) {
  switch (code) {
    case PAGE_NOT_WASM: return "not a WebAssembly module";
    case PAGE_NO_WEB_BUILD: return "cannot read the web build's file";
    case PAGE_SCRIPT_CLOSES: return "the page's script holds \"</script\" and cannot be put inside the page";
    case PAGE_NO_PLACE: return "the page has no empty glimmerhold-wasm and glimmerhold-js elements";
    case PACK_READ_FAILED: return "cannot read or write the file";
    default: return pack_result_text(code);
  }
}

int print_web_page_result(const char* program, ResultCode result, const PackReport& report) {
  if (result < 0) {
    if (!report.failed_path.empty()) {
      std::fprintf(stderr, "%s: %s: %s (%s)\n", program, report.failed_path.c_str(),
                   web_page_result_text(result), std::strerror(report.error_number));
    } else if (report.bad_frame != 0) {
      std::fprintf(stderr, "%s: frame %u: %s\n", program, report.bad_frame, web_page_result_text(result));
    } else {
      std::fprintf(stderr, "%s: %s\n", program, web_page_result_text(result));
    }
    return 1;
  }
  if (result == PACK_SIZE_FIXED) {
    std::fprintf(stderr, "%s: note: the flic's size field said %u, set to %u (its length)\n", program,
                 report.old_size_field, report.flic_bytes);
  }
  return 0;
}
