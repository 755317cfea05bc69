/*
 * Decides whether an output path may be written, by comparing it with the command's inputs and
 * then telling an existing file's kind from its first bytes. output_allowed refuses an input or a
 * folder before it looks at the force flag, so force helps only with files of a foreign kind.
 * Nothing is kept between calls: each answer describes the disk at that moment.
 */
#include "tools/flictool/output_safety.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "tools/flictool/command_line.h"

namespace {

// The length test comes first, so a short file fails to match instead of having bytes compared
// that were not read: "WAVE" at 8 needs 12 bytes.
bool starts_with(const unsigned char* bytes, size_t length, const char* magic, size_t at = 0) {
  const size_t n = std::strlen(magic);
  return length >= at + n && std::memcmp(bytes + at, magic, n) == 0;
}

}  // namespace

FileKind file_kind(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return FileKind::MISSING;
  if (S_ISDIR(info.st_mode)) return FileKind::FOLDER;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file that exists but cannot be opened counts as OTHER, so replacing it takes force.
  if (file == nullptr) return FileKind::OTHER;
  unsigned char b[16] = {};
  const size_t n = std::fread(b, 1, sizeof b, file);
  std::fclose(file);
  if (starts_with(b, n, "\x89PNG\r\n\x1a\n")) return FileKind::PNG;
  if (starts_with(b, n, "GIF87a") || starts_with(b, n, "GIF89a")) return FileKind::GIF;
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape.
  if (starts_with(b, n, "\x7f" "ELF")) return FileKind::PROGRAM;
  if (starts_with(b, n, "RIFF") && starts_with(b, n, "WAVE", 8)) return FileKind::WAV;
  if (starts_with(b, n, "ftyp", 4) || starts_with(b, n, "\x1a\x45\xdf\xa3") ||
      (starts_with(b, n, "RIFF") && starts_with(b, n, "AVI ", 8))) {
    return FileKind::VIDEO;
  }
  // FLI AF11h, FLC AF12h, at byte 4 of the header, little-endian.
  if (n >= 6 && b[5] == 0xAF && (b[4] == 0x11 || b[4] == 0x12)) return FileKind::FLIC;
  return FileKind::OTHER;
}

const char* file_kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::MISSING: return "missing";
    case FileKind::FOLDER: return "a folder";
    case FileKind::FLIC: return "a flic";
    case FileKind::PNG: return "a PNG picture";
    case FileKind::GIF: return "a GIF picture";
    case FileKind::PROGRAM: return "a program";
    case FileKind::WAV: return "a WAV file";
    case FileKind::VIDEO: return "a video";
    case FileKind::OTHER: break;
  }
  return "some other file";
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat x {};
  struct stat y {};
  // stat follows links, so a symbolic or hard link to an input is caught too; a path that does not
  // exist matches nothing.
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool output_allowed(const OutputRule& rule, const std::string& out) {
  for (const std::string& input : rule.inputs) {
    if (same_file(input, out)) {
      std::fprintf(stderr, "%s: %s: the output would overwrite an input; not written\n", rule.program,
                   shown_name(out).c_str());
      return false;
    }
  }
  const FileKind kind = file_kind(out);
  if (kind == FileKind::MISSING) return true;
  if (kind == FileKind::FOLDER) {
    std::fprintf(stderr, "%s: %s: is a folder; name the output file\n", rule.program, shown_name(out).c_str());
    return false;
  }
  for (FileKind own : rule.own) {
    if (kind == own) return true;
  }
  if (rule.force) return true;
  // OTHER has no telling name, so this message leaves the kind out.
  if (kind == FileKind::OTHER) {
    std::fprintf(stderr, "%s: %s: exists and is not %s; not overwritten (--force replaces it)\n", rule.program,
                 shown_name(out).c_str(), rule.own_name);
  } else {
    std::fprintf(stderr, "%s: %s: exists and is %s, not %s; not overwritten (--force replaces it)\n",
                 rule.program, shown_name(out).c_str(), file_kind_name(kind), rule.own_name);
  }
  return false;
}
