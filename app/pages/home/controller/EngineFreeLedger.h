#pragma once
// What the home controller keeps between its frees of local ports in the engine: the frees
// under way (never sent twice), the bindings under way (a free must not cut one short), the
// clean-up frees whose failure the user was shown (their retries stay quiet), and the ports
// whose session the engine may still hold although the list shows them free.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace app {

class EngineFreeLedger {
 public:
  // A binding of the port goes to the engine: the name its line check carries there, new for
  // every binding, so that a stop reaches that check alone.
  std::string bindingStarted(const std::string& port);
  // A bound port's session is the list's again: nothing is owed for it any more.
  void bindingEnded(const std::string& checkId, bool bound);
  bool bindingUnderWay(const std::string& port) const;
  bool checkUnderWay(const std::string& checkId) const { return bindings_.count(checkId) > 0; }
  // The checks of the port's bindings under way now.
  std::vector<std::string> checksUnderWay(const std::string& port) const;

  // False when a free of the port is already under way.
  bool freeStarted(const std::string& port);
  void freeEnded(const std::string& port, bool freed);
  bool freeUnderWay(const std::string& port) const { return frees_.count(port) > 0; }
  // No binding and no free under way on any port.
  bool idle() const { return bindings_.empty() && frees_.empty(); }

  // True the first time a failure of the port's clean-up free is to be shown, until a free
  // or a binding of the port succeeds.
  bool showFailureOnce(const std::string& port);
  bool failureShown(const std::string& port) const { return shownFailures_.count(port) > 0; }

  void owe(const std::string& port) { owed_.insert(port); }
  // The engine may still hold a session of the port that the list shows free.
  bool owes(const std::string& port) const { return owed_.count(port) > 0; }
  // The owed ports to free now: not shown bound by the list (those are dropped: their
  // session is the list's), with no binding or free of the port under way.
  std::vector<std::string> owedToRetry(const std::function<bool(const std::string&)>& listShowsBound);

 private:
  std::map<std::string, std::string> bindings_;  // check id -> port
  std::set<std::string> frees_, shownFailures_, owed_;
};

}  // namespace app
