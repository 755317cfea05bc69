/*
 * Parses a text table of folder rows into a map, then walks a source tree and holds each include
 * found there against that map. The table has to be read first, because its rows decide which
 * folder both ends of an include belong to. The walk gathers source paths and sorts them before
 * any is opened; each file is then scanned line by line, its includes are resolved to paths from
 * the root, and counts and faults gather in one shared report. Nothing is preprocessed, so an
 * include inside an #if 0 block counts like any other.
 */
#include "tests/layers/layer_rules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Compared exactly, dot and case included; a file with another ending is neither counted nor read.
const std::set<std::string> SOURCE_EXTENSIONS = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"};

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Permission is not passed on: with rows "high: low" and "low: base", high may not use base unless
// its own row lists it.
bool allowed(const LayerTable& table, const std::string& from, const std::string& to) {
  if (from == to) return true;
  const auto row = table.uses.find(from);
  return row != table.uses.end() && (row->second.count("*") != 0 || row->second.count(to) != 0);
}

// The repository path an include names: beside the including file when such a file exists
// there, otherwise from the top of the tree (where the build's include path starts).
std::string included_path(const fs::path& root, const fs::path& file, const std::string& name,
                          bool quoted) {
  if (quoted) {
    const fs::path beside = file.parent_path() / name;
    if (fs::exists(beside)) return fs::relative(beside, root).lexically_normal().generic_string();
  }
  // Normalised so that "low/../high/e.h" becomes "high/e.h"; left as written, its prefix would
  // place it in low and hide the arrow to high.
  return fs::path(name).lexically_normal().generic_string();
}

void check_file(const fs::path& root, const fs::path& file, const LayerTable& table,
                LayerReport& report) {
  // Group 1 is the opening quote or bracket, group 2 the name. An include whose name comes from a
  // macro does not match.
  static const std::regex INCLUDE(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  const std::string path = fs::relative(file, root).generic_string();
  const std::string from = layer_of(table, path);
  ++report.files;
  // A stray file gives one fault however many includes it has, since without a layer there is no
  // direction to judge.
  if (from.empty()) {
    report.faults.push_back(path + ": its folder has no row in the table");
    return;
  }
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch match;
    if (!std::regex_search(line, match, INCLUDE)) continue;
    const std::string header = included_path(root, file, match[2].str(), match[1].str() == "\"");
    const std::string to = layer_of(table, header);
    if (to.empty()) continue;  // not one of the tree's own headers
    ++report.includes;
    if (!allowed(table, from, to)) {
      report.faults.push_back(path + ":" + std::to_string(number) + ": includes " + header +
                              ", but " + from + " may not use " + to);
    }
  }
}

bool is_build_folder(const fs::path& folder) { return fs::exists(folder / "CMakeCache.txt"); }

}  // namespace

bool read_layer_table(const std::string& path, LayerTable& table, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  // Drops rows left by an earlier call; when the file cannot be opened, the caller's table stays
  // untouched.
  table = LayerTable{};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string row = trimmed(line.substr(0, line.find('#')));
    if (row.empty()) continue;
    const size_t colon = row.find(':');
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (colon == std::string::npos) {
      error = where + "a row is 'folder: folders it may include'";
      return false;
    }
    const std::string folder = trimmed(row.substr(0, colon));
    if (folder.empty() || table.uses.count(folder) != 0) {
      error = where + (folder.empty() ? "a row without a folder" : folder + " has a second row");
      return false;
    }
    std::istringstream names(row.substr(colon + 1));
    // Creates the row even when no names follow, so "low:" is a known folder that may include only
    // itself. The duplicate test above has to run before this.
    std::set<std::string>& uses = table.uses[folder];
    for (std::string name; names >> name;) uses.insert(name);
  }
  // Runs after the last row, so a row may name a folder that is listed further down.
  for (const auto& [folder, uses] : table.uses) {
    for (const std::string& name : uses) {
      if (name != "*" && table.uses.count(name) == 0) {
        error = path + ": " + folder + " may use " + name + ", which has no row of its own";
        return false;
      }
    }
  }
  return true;
}

std::string layer_of(const LayerTable& table, const std::string& path) {
  std::string best;
  for (const auto& row : table.uses) {
    const std::string& folder = row.first;
    // The size test keeps the index below in range, and the slash test stops "low" from claiming
    // "lower/d.h".
    const bool holds = path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                       path[folder.size()] == '/';
    if (holds && folder.size() > best.size()) best = folder;
  }
  return best;
}

LayerReport check_layers(const std::string& root, const LayerTable& table) {
  LayerReport report;
  const fs::path top(root);
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& entry = it->path();
    if (it->is_directory()) {
      if (entry.filename().string().starts_with(".") || is_build_folder(entry)) {
        // Keeps the iterator from descending into this folder; the walk itself goes on with the
        // next entry.
        it.disable_recursion_pending();
      }
      continue;
    }
    // Files directly in the root are passed over, as they lie in no folder a row could name.
    if (it->is_regular_file() && entry.parent_path() != top &&
        SOURCE_EXTENSIONS.count(entry.extension().string()) != 0) {
      files.push_back(entry);
    }
  }
  // Directory iteration has no defined order; sorting makes the faults come out the same on every
  // run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) check_file(top, file, table, report);
  return report;
}
