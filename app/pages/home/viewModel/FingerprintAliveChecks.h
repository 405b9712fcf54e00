#pragma once
// Whether the two anti-detect browsers answer, asked side by side. Every opening of a row
// menu asks, so an answer is kept for a few seconds and callers that come while a check is
// out wait for that one instead of sending their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/home/viewModel/FingerprintBrowserRequests.h"

namespace app {

struct BrowsersAlive {
  bool bitBrowser = false;
  bool adsPower = false;
  bool of(FingerprintBrowser browser) const {
    return browser == FingerprintBrowser::bitBrowser ? bitBrowser : adsPower;
  }
};

class FingerprintAliveChecks {
 public:
  using Done = std::function<void(const BrowsersAlive&)>;
  using Check = std::function<void(FingerprintBrowser, std::function<void(bool alive)>)>;

  static constexpr std::int64_t kKeepMs = 3000;

  FingerprintAliveChecks(Check check, std::function<std::int64_t()> nowMs)
      : check_(std::move(check)), nowMs_(std::move(nowMs)) {}

  // addresses names where the browsers are asked: an answer from other addresses is not reused.
  void both(const std::string& addresses, Done done);

 private:
  struct Round {
    std::string addresses;
    BrowsersAlive alive;
    int pending = 2;
    std::vector<Done> waiting;
  };
  void finish(const std::shared_ptr<Round>& round);

  Check check_;
  std::function<std::int64_t()> nowMs_;
  std::shared_ptr<Round> running_;
  std::optional<BrowsersAlive> kept_;
  std::string keptAddresses_;
  std::int64_t keptAtMs_ = 0;
};

}  // namespace app
