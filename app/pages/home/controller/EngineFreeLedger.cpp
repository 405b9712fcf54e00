#include "pages/home/controller/EngineFreeLedger.h"

namespace app {

void EngineFreeLedger::bindingStarted(const std::string& port) { bindings_.insert(port); }

void EngineFreeLedger::bindingEnded(const std::string& port, bool bound) {
  if (const auto found = bindings_.find(port); found != bindings_.end()) bindings_.erase(found);
  if (!bound) return;
  owed_.erase(port);
  shownFailures_.erase(port);
}

bool EngineFreeLedger::freeStarted(const std::string& port) { return frees_.insert(port).second; }

void EngineFreeLedger::freeEnded(const std::string& port, bool freed) {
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
    if (!bindingUnderWay(*it) && !freeUnderWay(*it)) due.push_back(*it);
    ++it;
  }
  return due;
}

}  // namespace app
