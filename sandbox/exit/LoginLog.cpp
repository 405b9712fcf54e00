/*
 * Turns each login into one JSON line for the optional record file and keeps the login itself in
 * memory. Both steps of an add run under one mutex, so the file and the list receive logins in the
 * same order, and readers get a copy of the list taken under that mutex. Clearing empties the
 * memory list and leaves the record file as it is.
 */
#include "LoginLog.h"

#include <boost/json.hpp>

#include <cstdio>
#include <ctime>
#include <fstream>

namespace sandbox {

namespace {

std::string utcText(std::chrono::system_clock::time_point time) {
  const auto seconds = std::chrono::system_clock::to_time_t(time);
  // strftime stops at whole seconds, so the rest comes from the epoch count: 1700000000042 % 1000
  // is 42, printed as ".042Z".
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  const auto length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(milliseconds));
  return std::string(text, length) + fraction;
}

boost::json::object parsedFields(const ExitUserName& name) {
  boost::json::object fields;
  for (const auto& [key, value] : name.fields) fields[key] = value;
  return fields;
}

const char* formName(ExitLineKind kind) {
  switch (kind) {
    case ExitLineKind::Static: return "static";
    case ExitLineKind::Direct: return "direct";
    case ExitLineKind::Isp: break;
  }
  return "isp";
}

}  // namespace

std::string loginJsonLine(const ExitLogin& login) {
  boost::json::object line;
  line["time"] = utcText(login.time);
  line["user"] = login.userName;
  line["accepted"] = login.accepted;
  // For a name without an accepted form these four keys are absent, not null, so a reader of the
  // file has to test for them.
  if (login.parsed) {
    line["account"] = login.parsed->account;
    line["form"] = formName(login.parsed->kind);
    line["check"] = login.parsed->check;
    line["fields"] = parsedFields(*login.parsed);
  }
  line["target"] = login.target;
  return boost::json::serialize(line);
}

LoginLog::LoginLog(std::filesystem::path recordFile) : recordFile_(std::move(recordFile)) {}

void LoginLog::add(ExitLogin login) {
  std::lock_guard lock(mutex_);
  if (!recordFile_.empty()) {
    std::ofstream file(recordFile_, std::ios::app);
    file << loginJsonLine(login) << '\n';
  }
  // The move comes last because the JSON line above still reads the login.
  logins_.push_back(std::move(login));
}

std::vector<ExitLogin> LoginLog::logins() const {
  std::lock_guard lock(mutex_);
  return logins_;
}

void LoginLog::clear() {
  std::lock_guard lock(mutex_);
  logins_.clear();
}

}  // namespace sandbox
