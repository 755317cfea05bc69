#pragma once
// The directions between the source folders: a table of which folder may include which, and a
// check of every #include of a source tree against it. The tree is read as text, so includes
// that no build file mentions are checked too.
#include <map>
#include <set>
#include <string>
#include <vector>

struct LayerTable {
  std::map<std::string, std::set<std::string>> uses;  // folder -> the folders it may include
};

// Reads rows of "folder: other other ..." (`*` for every folder; `#` starts a comment). False
// with a one-line reason for a row without a colon, a folder named twice, or a name in a list
// that has no row of its own.
bool read_layer_table(const std::string& path, LayerTable& table, std::string& error);

// The folder of the table a repository path belongs to: the longest one that holds it, or ""
// when none does.
std::string layer_of(const LayerTable& table, const std::string& path);

struct LayerReport {
  int files = 0;     // source files read
  int includes = 0;  // includes of the tree's own headers
  std::vector<std::string> faults;  // "file:line: ...", one per broken direction or stray file
};

// Checks every C and C++ source under `root`. Hidden folders and build folders (those holding a
// CMakeCache.txt) are skipped; a source in a folder the table does not name is a fault.
LayerReport check_layers(const std::string& root, const LayerTable& table);
