/*
 * Keeps the books on bindings and frees of ports; it sends nothing itself. Callers report each
 * start and end, and a success of either kind settles the port's debt and lets its next failure be
 * shown again. Bindings are keyed by check id, so one port can have several under way.
 */
#include "pages/home/controller/EngineFreeLedger.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace app {

std::string EngineFreeLedger::bindingStarted(const std::string& port) {
  // One count for the process: a ledger made after a sign-out never repeats a name that an
  // earlier one may still have under way in the engine.
  static std::atomic<std::uint64_t> lastCheck{0};
  std::string checkId = std::to_string(++lastCheck);
  bindings_.emplace(checkId, port);
  return checkId;
}

void EngineFreeLedger::bindingEnded(const std::string& checkId, bool bound) {
  const auto found = bindings_.find(checkId);
  // An unknown or already ended check changes nothing.
  if (found == bindings_.end()) return;
  // Copied, because the erase below destroys the stored port.
  const std::string port = found->second;
  bindings_.erase(found);
  if (!bound) return;
  owed_.erase(port);
  shownFailures_.erase(port);
}

bool EngineFreeLedger::bindingUnderWay(const std::string& port) const {
  return std::any_of(bindings_.begin(), bindings_.end(), [&](const auto& binding) { return binding.second == port; });
}

std::vector<std::string> EngineFreeLedger::checksUnderWay(const std::string& port) const {
  std::vector<std::string> checks;
  for (const auto& [checkId, boundPort] : bindings_) {
    if (boundPort == port) checks.push_back(checkId);
  }
  return checks;
}

bool EngineFreeLedger::freeStarted(const std::string& port) { return frees_.insert(port).second; }

void EngineFreeLedger::freeEnded(const std::string& port, bool freed) {
  // The free is over whatever its outcome; a failed one leaves the debt in place, so the port can
  // come up for retry.
  frees_.erase(port);
  if (!freed) return;
  owed_.erase(port);
  shownFailures_.erase(port);
}

bool EngineFreeLedger::showFailureOnce(const std::string& port) { return shownFailures_.insert(port).second; }

std::vector<std::string> EngineFreeLedger::owedToRetry(const std::function<bool(const std::string&)>& listShowsBound) {
  std::vector<std::string> due;
  for (auto it = owed_.begin(); it != owed_.end();) {
    if (listShowsBound(*it)) {
      it = owed_.erase(it);
      continue;
    }
    // A due port stays owed until a free or binding succeeds or the list shows it bound, so asking
    // twice can return it twice.
    if (!bindingUnderWay(*it) && !freeUnderWay(*it)) due.push_back(*it);
    ++it;
  }
  return due;
}

}  // namespace app
