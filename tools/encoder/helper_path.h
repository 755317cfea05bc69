#pragma once
// The toolkit's helpers (the sandboxed video reader, the video writer flictool loads only for
// `capture --video`): found beside the running program (the build puts them there), where
// installing puts them relative to it, or where this build made them.
#include <string>

// NAME's path, or empty when none of the places holds it. BUILT is where the build made it.
std::string helper_path(const std::string& name, const std::string& built);
