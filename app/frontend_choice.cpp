/*
 * Turns the requested name and two facts about the host into an ordered list of front-ends to try;
 * a name that is not known gives an empty list with the error flag set.
 */
#include "app/frontend_choice.h"

#include <cstring>

bool parse_frontend_kind(const char* name, FrontendKind* kind) {
  if (std::strcmp(name, "window") == 0) {
    *kind = FrontendKind::WINDOW;
  } else if (std::strcmp(name, "terminal") == 0) {
    *kind = FrontendKind::TERMINAL;
  } else if (std::strcmp(name, "plain") == 0) {
    *kind = FrontendKind::PLAIN;
  } else {
    return false;
  }
  return true;
}

FrontendCandidates frontend_candidates(const char* requested, bool display_named, bool terminal_io) {
  FrontendCandidates out{};
  if (requested != nullptr && requested[0] != '\0') {
    FrontendKind kind;
    if (!parse_frontend_kind(requested, &kind)) {
      out.bad_request = true;
      return out;
    }
    out.kinds[out.count++] = kind;
    return out;
  }
  // Without a request the entries go in by falling preference. PLAIN needs neither condition, so
  // this path gives one to three entries and fits the array.
  if (display_named) out.kinds[out.count++] = FrontendKind::WINDOW;
  if (terminal_io) out.kinds[out.count++] = FrontendKind::TERMINAL;
  out.kinds[out.count++] = FrontendKind::PLAIN;
  return out;
}
