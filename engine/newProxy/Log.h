#pragma once
// The engine's log: standard output, or a file that rotates at a size. One whole line per call
// even when several threads write at once.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

void logLine(std::string_view line);

// From now on lines go to path (created 0600, appended to). Before a line would take the file
// past maxBytes, the file becomes path.1 (path.1 becomes path.2, and so on; the oldest of keep
// goes; at least one is kept). Empty when the file can be written, else why not (lines then stay on standard output).
std::string logToFile(const std::string& path, std::uint64_t maxBytes, int keep);
// Back to standard output.
void logToStandardOutput();

}  // namespace engine
