/*
 * Puts a token on disk with owner-only permissions. The directory, when asked for, is made or
 * checked before the file is opened, and a non-empty error string ends the work at that step.
 */
#include "runner/TokenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::runner {

namespace {

std::string ensurePrivateDirectory(const std::string& directory) {
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    return "cannot create " + directory + ": " + std::strerror(errno);
  }
  struct stat info {};
  // lstat does not follow a link, so a link at this name fails the S_ISDIR test below.
  if (::lstat(directory.c_str(), &info) != 0) return "cannot read " + directory + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return directory + " is not a directory of this user";
  if ((info.st_mode & 077) != 0 && ::chmod(directory.c_str(), 0700) != 0) return "cannot restrict " + directory;
  return {};
}

}  // namespace

std::string writeTokenFile(const std::string& path, const std::string& token, bool makeDirectory) {
  const auto slash = path.rfind('/');
  if (makeDirectory && slash != std::string::npos && slash > 0) {
    if (std::string error = ensurePrivateDirectory(path.substr(0, slash)); !error.empty()) return error;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
  std::string error;
  // The mode given to open counts only when it creates the file; an existing one keeps its old
  // mode until this call, which comes before the token is written.
  if (::fchmod(fd, 0600) != 0) error = "cannot restrict " + path;
  const std::string line = token + "\n";
  if (error.empty() && ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    error = "cannot write " + path;
  }
  ::close(fd);
  return error;
}

}  // namespace engine::runner
