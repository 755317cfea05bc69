#pragma once
// Which monitor the machine gets: the window when a display can be opened, the terminal when
// standard input and output are terminals, the plain run otherwise. GLIMMERHOLD_FRONTEND
// (window, terminal or plain) asks for one kind only.
#include <cstdint>

enum class FrontendKind : uint8_t { WINDOW, TERMINAL, PLAIN };

constexpr int MAX_FRONTEND_CANDIDATES = 3;

// False for a name that is not a front-end.
bool parse_frontend_kind(const char* name, FrontendKind* kind);

struct FrontendCandidates {
  FrontendKind kinds[MAX_FRONTEND_CANDIDATES];
  int count;
  bool bad_request;  // the requested name is not a front-end; count is 0
};

// The kinds to try, best first. `requested` is the variable's value or null.
FrontendCandidates frontend_candidates(const char* requested, bool display_named, bool terminal_io);
