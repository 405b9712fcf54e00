#pragma once
// Test programs run side by side (ctest -j) and each looks for free ports below the ephemeral
// range for the listeners it opens. A probe alone races: two programs can find the same range
// free in the same instant and then fight over it. So a program also takes a lock file per
// port, held until it exits (the kernel drops the locks of a crashed program too), and another
// program's search skips what is locked.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace engine::testing {

inline std::string portLockDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/quenby-test-ports";
}

// Locks ports first .. first+count-1 for this program; false (nothing kept) when another
// program, or an earlier call of this one, holds any of them.
inline bool reservePorts(int first, int count) {
  static std::mutex mutex;
  static std::vector<int> held;
  std::lock_guard lock(mutex);
  const std::string dir = portLockDirectory();
  ::mkdir(dir.c_str(), 01777);
  std::vector<int> taken;
  for (int port = first; port < first + count; ++port) {
    const std::string path = dir + "/" + std::to_string(port);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      taken.push_back(fd);
      continue;
    }
    if (fd >= 0) ::close(fd);
    for (int t : taken) ::close(t);
    return false;
  }
  held.insert(held.end(), taken.begin(), taken.end());
  return true;
}

}  // namespace engine::testing
