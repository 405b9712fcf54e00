/*
 * Turns the arguments of the exit command into ExitOptions, stopping at the first bad flag. The
 * loop only collects account names and the password source; the two are joined after it, so the
 * flags may come in any order. Whether the host is loopback and the password non-empty is left to
 * ExitServer::start.
 */
#include "ExitFlags.h"

#include "utils/UsableCpus.h"

#include <charconv>
#include <fstream>

namespace sandbox {

namespace {

// The first line of the file, without its line end; nullopt when it cannot be read.
std::optional<std::string> firstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  // An empty file counts as unreadable, because getline finds no line; a file that starts with a
  // line end gives an empty password instead.
  if (!file || !std::getline(file, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

// HOST:PORT where PORT may be 0 (the system picks).
std::string applyExitListenFlag(ExitOptions& options, const std::string& value) {
  const auto colon = value.rfind(':');
  unsigned port = 0;
  // Without a colon the port range is empty, so from_chars fails instead of reading the host as a
  // number.
  const char* portBegin = value.data() + (colon == std::string::npos ? value.size() : colon + 1);
  const char* portEnd = value.data() + value.size();
  const auto [end, ec] = std::from_chars(portBegin, portEnd, port);
  if (colon == std::string::npos || colon == 0 || ec != std::errc{} || end != portEnd || port > 65535) {
    return "--listen wants HOST:PORT, got " + value;
  }
  options.host = value.substr(0, colon);
  options.port = static_cast<std::uint16_t>(port);
  return {};
}

ExitFlagsResult parseExitFlags(const std::vector<std::string>& args, const char* passwordFromEnvironment) {
  ExitFlagsResult result;
  // The program serves many streams at once; tests that start the server in-process keep two.
  result.options.threads = static_cast<unsigned>(engine::sps::threadsPerUsableCpu());
  std::vector<std::string> accounts;
  std::string passwordFile;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& flag = args[i];
    // Handled before the value check because it takes no value and may be the last argument.
    if (flag == "--fast") {
      result.options.fast = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      result.error = "missing value for " + flag;
      return result;
    }
    const auto& value = args[++i];
    if (flag == "--listen") {
      result.error = applyExitListenFlag(result.options, value);
    } else if (flag == "--account") {
      accounts.push_back(value);
    } else if (flag == "--password-file") {
      passwordFile = value;
    } else if (flag == "--record") {
      result.options.recordFile = value;
    } else {
      result.error = "unknown flag " + flag;
    }
    if (!result.error.empty()) return result;
  }
  std::optional<std::string> password;
  if (!passwordFile.empty()) {
    password = firstLineOf(passwordFile);
    if (!password) result.error = "cannot read the password file " + passwordFile;
  } else if (passwordFromEnvironment) {
    password = passwordFromEnvironment;
  } else {
    result.error = "no password: give --password-file FILE or set SANDBOX_PASSWORD";
  }
  // Overwrites a password error, so with both missing the account error is the one reported.
  if (accounts.empty()) result.error = "at least one --account NAME is needed";
  if (!result.error.empty()) return result;
  for (const auto& name : accounts) result.options.accounts.push_back({name, *password});
  return result;
}

}  // namespace sandbox
