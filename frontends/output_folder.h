#pragma once
// Files made inside an output folder through the folder's own descriptor. A folder is opened
// once, never through a link; each file in it is made new (O_CREAT | O_EXCL | O_NOFOLLOW) and
// written through the descriptor that made it, never opened again by name, so nothing already
// there is written over and nothing is written through a link someone put in its place. The
// folder remembers what it made, and only that is removed when a run fails.
#include <cstdio>
#include <string>
#include <vector>

struct OutputFolder {
  int fd = -1;
  std::string path;                     // for messages
  bool made = false;                    // this run made the folder itself
  std::vector<std::string> made_paths;  // folders this run made on the way to it, parents first
  std::vector<std::string> made_files;  // names in the folder made by this run
  std::vector<std::string> made_folders;  // subfolders made by this run, in the order made
  OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&& other) noexcept;
  ~OutputFolder();  // closes the descriptor; removes nothing
};

// Opens PATH, making it and any missing parents when `make` is true. The last part of PATH must
// be a folder and no link. False, errno saying why (ELOOP for a link, ENOTDIR for another file),
// and `path` naming the part of PATH that failed (a parent that is a file, say).
bool open_output_folder(OutputFolder& folder, const std::string& path, bool make);
// Opens the folder a single file is to go into (the part of PATH before its last slash, "." when
// there is none); that folder is the user's and may be reached through links.
bool open_parent_folder(OutputFolder& folder, const std::string& path);
// The last part of PATH: what open_parent_folder's folder calls it.
std::string file_name_part(const std::string& path);
// A subfolder NAME of PARENT, made when missing and `make` is true; an existing one is taken
// only when it is a folder and no link. False, errno saying why.
bool open_output_subfolder(OutputFolder& parent, const char* name, OutputFolder& sub, bool make);
// The names in the folder, "." and ".." left out. False, errno saying why.
bool list_output_folder(const OutputFolder& folder, std::vector<std::string>& names);
// What NAME in the folder is, its links not followed: S_IFREG, S_IFDIR, S_IFLNK, ...; 0 when
// there is nothing of that name.
unsigned output_entry_type(const OutputFolder& folder, const char* name);

// A new file NAME in the folder DIR_FD (AT_FDCWD for a path of the user's), open for writing
// through that descriptor: O_CREAT | O_EXCL | O_NOFOLLOW, so nothing already there is written
// over or written through. -1, errno saying why. For writers that keep no OutputFolder.
int create_new_file_at(int dir_fd, const char* name);
// The same as a stdio stream ("wb"); null, errno saying why.
FILE* create_new_stream_at(int dir_fd, const char* name);

// A new file NAME in the folder, open for writing, permissions 0666 less the umask. -1, errno
// saying why (EEXIST when something of that name is there, a link included).
int make_output_file(OutputFolder& folder, const char* name);
// The same as a stdio stream; null, errno saying why.
FILE* make_output_stream(OutputFolder& folder, const char* name);
// Records NAME as made by this run, for a file that another writer made through the folder's
// descriptor.
void note_made_file(OutputFolder& folder, const std::string& name);

// A temporary file beside FINAL_NAME in the folder, which becomes FINAL_NAME only once complete.
struct TemporaryOutput {
  OutputFolder* folder = nullptr;
  std::string name;  // its name in the folder; empty once it was kept or removed
  int fd = -1;       // open for writing until closed
};
// Makes the temporary file. False, errno saying why.
bool make_temporary_output(OutputFolder& folder, const std::string& final_name, TemporaryOutput& temp);
// Closes it (when still open) and renames it to FINAL_NAME, which is replaced (a link of that
// name is replaced itself, never its target). False, errno saying why; the temporary is removed.
bool keep_temporary_output(TemporaryOutput& temp, const std::string& final_name);
// A name for a temporary file beside FINAL_NAME, for a writer that makes the file itself (with
// create_new_file_at): FINAL_NAME.partXXXXXX, XXXXXX a new random part each call.
std::string temporary_output_name(const std::string& final_name);
// Closes and removes the temporary file, when there is one.
void drop_temporary_output(TemporaryOutput& temp);

// Removes what this run made in the folder: its files, then its subfolders and the folder itself
// when they are empty. Nothing else is touched.
void remove_made_outputs(OutputFolder& folder);
void close_output_folder(OutputFolder& folder);
// The reason an output folder could not be opened, for the one line: a link in words of its own,
// else the system's text.
const char* output_folder_failure_text(int error);
