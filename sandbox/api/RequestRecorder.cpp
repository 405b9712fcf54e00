/*
 * Stores request records in memory and, once a file is open, writes each there too, all under one
 * mutex.
 */
#include "RequestRecorder.h"

#include <boost/json/serialize.hpp>

namespace sandbox {

std::optional<std::string> RequestRecorder::openFile(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  file_.open(path, std::ios::app);
  if (!file_) return "cannot append to " + path.string();
  return std::nullopt;
}

void RequestRecorder::append(const SandboxRecord& record) {
  std::lock_guard lock(mutex_);
  records_.push_back(record);
  if (file_.is_open()) {
    file_ << boost::json::serialize(recordJson(record)) << '\n';
    // Flushed per record, so a reader of the file sees the line without waiting for the buffer to
    // fill.
    file_.flush();
  }
}

std::vector<SandboxRecord> RequestRecorder::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

// Empties memory only; lines already in the file stay.
void RequestRecorder::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

}  // namespace sandbox
