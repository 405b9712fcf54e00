#pragma once
// Keeps every request the servers answered, in arrival order, and optionally appends each one
// as a JSON line to a file so that a test in another process can follow along.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SandboxRecord.h"

namespace sandbox {

class RequestRecorder {
 public:
  // An empty path keeps records in memory only. Returns an error text when the file
  // cannot be opened for appending.
  std::optional<std::string> openFile(const std::filesystem::path& path);

  void append(const SandboxRecord& record);
  std::vector<SandboxRecord> records() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<SandboxRecord> records_;
  std::ofstream file_;
};

}  // namespace sandbox
