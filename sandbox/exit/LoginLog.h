#pragma once
// Every login the exit saw, for tests in the same process and, optionally, as JSON lines in a
// file. Passwords are never kept.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ExitUserName.h"

namespace sandbox {

struct ExitLogin {
  std::chrono::system_clock::time_point time;
  std::string userName;
  bool accepted = false;
  std::optional<ExitUserName> parsed;  // set when the user name had one of the accepted forms
  std::string target;                  // host:port of the CONNECT, empty when none came
};

class LoginLog {
 public:
  explicit LoginLog(std::filesystem::path recordFile = {});

  void add(ExitLogin login);
  std::vector<ExitLogin> logins() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<ExitLogin> logins_;
  std::filesystem::path recordFile_;
};

// One JSON object on one line: time, user, accepted, account, form ("isp", "static" or
// "direct"), fields, target.
std::string loginJsonLine(const ExitLogin& login);

}  // namespace sandbox
