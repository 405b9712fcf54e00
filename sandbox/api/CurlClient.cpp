/*
 * Builds one shell command from quoted words, runs it through popen and gathers the exit code,
 * HTTP status and body from three separate channels.
 */
#include "CurlClient.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace sandbox::test {
namespace {

// A single quote can't be escaped inside single quotes, so the word is closed, an escaped quote
// added and the word reopened: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::filesystem::path temporaryBodyPath() {
  std::random_device random;
  return std::filesystem::temp_directory_path() / ("sandbox-curl-" + std::to_string(random()) + ".body");
}

}  // namespace

CurlResult runCurl(const std::vector<std::string>& arguments) {
  const auto bodyPath = temporaryBodyPath();
  // The body goes to a file so that the pipe carries nothing but the status digits.
  std::string command = "curl -sS --max-time 20 -o " + shellQuoted(bodyPath.string()) + " -w '%{http_code}'";
  for (const auto& argument : arguments) command += " " + shellQuoted(argument);
  command += " 2>/dev/null";
  CurlResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::string statusText;
  char chunk[64];
  while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) statusText += chunk;
  int status = ::pclose(pipe);
  // Without a normal exit there is no exit code to read, hence -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.status = static_cast<unsigned>(std::strtoul(statusText.c_str(), nullptr, 10));
  std::ifstream body(bodyPath, std::ios::binary);
  result.body.assign(std::istreambuf_iterator<char>(body), std::istreambuf_iterator<char>());
  std::error_code ignored;  // curl writes no file when nothing arrived
  std::filesystem::remove(bodyPath, ignored);
  return result;
}

}  // namespace sandbox::test
