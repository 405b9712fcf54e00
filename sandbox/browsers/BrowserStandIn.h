#pragma once
// A stand-in of one anti-detect browser's local API (BitBrowser or AdsPower) on loopback,
// with its own listener, profiles, request records and scripted replies, for tests and for a
// development run of the application.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReplyScript.h"
#include "SandboxRecord.h"
#include "StandInProfile.h"

namespace sandbox {

struct BrowserStandInOptions {
  ApiServer browser = ApiServer::bitBrowser;  // bitBrowser or adsPower
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;          // 0: the system picks
  bool preferOwnPort = false;      // the browser's real port (54345, 50325) when it is free
  std::optional<std::size_t> profileCount;  // default: BitBrowser 6, AdsPower 120
  std::string apiKey;              // AdsPower: refuse calls without this bearer key
  std::string chromium;            // the program "open" starts; empty: open only marks the profile
};

class BrowserStandIn {
 public:
  static constexpr std::uint16_t kBitBrowserPort = 54345;
  static constexpr std::uint16_t kAdsPowerPort = 50325;

  struct StartResult {
    std::unique_ptr<BrowserStandIn> standIn;  // null on failure
    std::string error;
  };
  static StartResult start(BrowserStandInOptions options);

  ~BrowserStandIn();  // stops the listener and every browser it opened
  BrowserStandIn(const BrowserStandIn&) = delete;
  BrowserStandIn& operator=(const BrowserStandIn&) = delete;

  std::uint16_t port() const;
  std::string baseUrl() const;  // "http://127.0.0.1:PORT"

  std::vector<SandboxRecord> records() const;
  std::vector<SandboxRecord> recordsOf(const std::string& path) const;
  void clearRecords();
  // A script's code answers in the browser's own shape (BitBrowser "success" false unless 0).
  void script(const std::string& path, ScriptedReply reply);
  void clearScripts();

  std::vector<StandInProfile> profiles() const;
  std::optional<StandInProfile> profile(const std::string& key) const;
  // The open profile's headless browser loads url (a new tab); error text otherwise.
  std::optional<std::string> loadPage(const std::string& key, const std::string& url);

 private:
  struct Impl;
  explicit BrowserStandIn(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Both stand-ins as a development run of the application wants them: on the browsers' own
// ports when those are free, opening profiles in a headless Chromium when one is installed.
struct BrowserStandIns {
  std::unique_ptr<BrowserStandIn> bitBrowser;
  std::unique_ptr<BrowserStandIn> adsPower;
  std::string error;  // set when either could not start
};
BrowserStandIns startBrowserStandIns();

}  // namespace sandbox
