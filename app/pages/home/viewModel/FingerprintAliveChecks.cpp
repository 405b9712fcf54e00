/*
 * Answers from the kept result, joins the running round, or starts a new one that asks both
 * browsers and calls every waiting caller when the second reply is in.
 */
#include "pages/home/viewModel/FingerprintAliveChecks.h"

namespace app {

void FingerprintAliveChecks::both(const std::string& addresses, Done done) {
  // An answer kept at 10000 ms serves calls up to 12999 ms.
  if (kept_ && keptAddresses_ == addresses && nowMs_() - keptAtMs_ < kKeepMs) return done(*kept_);
  if (running_ && running_->addresses == addresses) return running_->waiting.push_back(std::move(done));
  auto round = std::make_shared<Round>();
  round->addresses = addresses;
  round->waiting.push_back(std::move(done));
  running_ = round;
  for (const FingerprintBrowser browser : {FingerprintBrowser::bitBrowser, FingerprintBrowser::adsPower}) {
    check_(browser, [this, round, browser](bool alive) {
      (browser == FingerprintBrowser::bitBrowser ? round->alive.bitBrowser : round->alive.adsPower) = alive;
      if (--round->pending == 0) finish(round);
    });
  }
}

void FingerprintAliveChecks::finish(const std::shared_ptr<Round>& round) {
  // A round displaced by one for other addresses still answers its callers but is not kept. State
  // is settled before the callbacks, so they may call both() again.
  if (running_ == round) {
    running_.reset();
    kept_ = round->alive;
    keptAddresses_ = round->addresses;
    keptAtMs_ = nowMs_();
  }
  for (const auto& done : round->waiting) done(round->alive);
}

}  // namespace app
