#pragma once
// The engine's log goes to standard output, one whole line per call even when several
// threads write at once.
#include <string_view>

namespace engine {

void logLine(std::string_view line);

}  // namespace engine
