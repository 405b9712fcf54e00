#pragma once
// The headless Chromium that an "open" of a stand-in profile starts: one process group per
// profile, with its own profile directory, the profile's proxy and a DevTools port on
// loopback through which a test has it load a page. Every process ends with this object.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace sandbox {

class HeadlessChromium {
 public:
  // program: the chromium executable (a name is looked up on PATH); root: where the profile
  // directories go.
  HeadlessChromium(std::string program, std::filesystem::path root);
  ~HeadlessChromium();
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  struct Running {
    pid_t pid = 0;
    std::uint16_t devToolsPort = 0;
  };
  // Starts the profile's browser (an empty proxy: a direct connection) and waits until its
  // DevTools port answers; a running one is kept. Error text on failure.
  std::optional<std::string> start(const std::string& key, const std::string& proxyServer, Running& out);
  void stop(const std::string& key);
  // Opens url in a new tab of the profile's running browser.
  std::optional<std::string> loadPage(const std::string& key, const std::string& url);
  std::optional<Running> running(const std::string& key) const;

 private:
  std::string program_;
  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::map<std::string, Running> running_;
};

// The executable a name stands for on PATH (a path is kept as it is); empty when none.
std::string findProgram(const std::string& name);

}  // namespace sandbox
