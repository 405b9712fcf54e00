/*
 * Keeps one log target for the process behind a mutex: a file while fd_ is open, otherwise
 * standard output. write tracks the file's size itself to know when to rotate. The private methods
 * expect the caller to hold mu_, which cannot be locked twice.
 */
#include "newProxy/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>

namespace engine {

namespace {

class LogSink {
 public:
  void write(std::string_view line) {
    std::lock_guard lock(mu_);
    if (fd_ < 0) {
      std::cout << line << '\n' << std::flush;
      return;
    }
    std::string text(line);
    text += '\n';
    // An empty file is not rotated, so a line longer than the limit is still written. At a limit
    // of 1000 with 980 bytes held, 20 more fit and 21 rotate.
    if (size_ > 0 && size_ + text.size() > maxBytes_) rotate();
    // rotate may have failed to open the new file.
    if (fd_ < 0) {
      std::cout << text << std::flush;
      return;
    }
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written > 0) size_ += static_cast<std::uint64_t>(written);
  }

  std::string open(const std::string& path, std::uint64_t maxBytes, int keep) {
    std::lock_guard lock(mu_);
    path_ = path;
    maxBytes_ = maxBytes;
    keep_ = keep < 1 ? 1 : keep;
    return reopen();
  }

  void close() {
    std::lock_guard lock(mu_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string reopen() {
    if (fd_ >= 0) ::close(fd_);
    // The mode applies only when the file is created; a symbolic link at path is refused.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return path_ + ": " + std::strerror(errno);
    struct stat info {};
    size_ = ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return {};
  }

  void rotate() {
    // Goes from the highest number down, so a file moves away before its name is taken.
    for (int i = keep_ - 1; i >= 1; --i) {
      ::rename((path_ + "." + std::to_string(i)).c_str(), (path_ + "." + std::to_string(i + 1)).c_str());
    }
    ::rename(path_.c_str(), (path_ + ".1").c_str());
    if (std::string error = reopen(); !error.empty()) std::cerr << "engine log: " << error << "\n";
  }

  std::mutex mu_;
  int fd_ = -1;
  std::string path_;
  std::uint64_t maxBytes_ = 0;
  std::uint64_t size_ = 0;
  int keep_ = 0;
};

LogSink& sink() {
  static LogSink instance;
  return instance;
}

}  // namespace

void logLine(std::string_view line) { sink().write(line); }

std::string logToFile(const std::string& path, std::uint64_t maxBytes, int keep) {
  return sink().open(path, maxBytes, keep);
}

void logToStandardOutput() { sink().close(); }

}  // namespace engine
