#pragma once
// The benchmarks' own options, taken out of the command line before the benchmark library reads
// it (the library refuses any option it does not know).
#include <string>

// The value of the last "PREFIXvalue" argument (prefix as in "--flic="), or "" when there is none;
// every such argument is removed from argv and argc lowered to match.
std::string take_bench_argument(int& argc, char** argv, const char* prefix);
