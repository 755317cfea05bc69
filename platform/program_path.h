#pragma once
#include <string>

// The full path of the running executable, whatever argv[0] says, as DOS passes it to a program.
std::string running_program_path();
// An absolute, resolved form of `path` (itself when it cannot be resolved).
std::string absolute_path(const std::string& path);
// The name the running program gives itself in its messages ("glimmerhold", "flictool"): the
// one set last, else the file name of the running executable.
const char* program_name();
void set_program_name(const char* name);
