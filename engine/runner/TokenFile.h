#pragma once
#include <string>

namespace engine::runner {

// Writes the token to path with mode 0600, refusing a link in place of the file. With
// makeDirectory (the default location) the directory is created 0700 and must be ours.
// Empty on success, else why not.
std::string writeTokenFile(const std::string& path, const std::string& token, bool makeDirectory);

}  // namespace engine::runner
