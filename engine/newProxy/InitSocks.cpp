#include "newProxy/InitSocks.h"

#include <map>

#include "newProxy/Log.h"

namespace engine {

namespace {

// Ascending ports, runs of neighbours as "first-last": "30000-30049, 30060".
std::string portListText(const std::vector<int>& ports) {
  std::string text;
  for (std::size_t i = 0; i < ports.size();) {
    std::size_t end = i;
    while (end + 1 < ports.size() && ports[end + 1] == ports[end] + 1) ++end;
    if (!text.empty()) text += ", ";
    text += std::to_string(ports[i]);
    if (end > i) text += "-" + std::to_string(ports[end]);
    i = end + 1;
  }
  return text;
}

// One line for the whole range, however many ports failed, grouped by why.
void logUnusablePorts(const std::map<std::string, std::vector<int>>& byError) {
  if (byError.empty()) return;
  std::string line = "ports that cannot listen:";
  for (const auto& [error, ports] : byError) line += " " + portListText(ports) + " (" + error + ");";
  line.pop_back();
  logLine(line);
}

}  // namespace

std::vector<int> InitSocks(ProxyListeners& listeners, EngineState& state, int startPort, int portNum) {
  if (startPort < 1) {
    // Not a port: the listen fails once and is logged, instead of once per number below 1.
    listeners.ensureListening(startPort);
    return {startPort};
  }
  std::vector<int> unusable;
  std::map<std::string, std::vector<int>> byError;
  const long long last = std::min<long long>(static_cast<long long>(startPort) + portNum - 1, 65535);
  for (long long p = startPort; p <= last; ++p) {
    const int port = static_cast<int>(p);
    // The entry first: a listener that fails removes it again, one that opens keeps it.
    state.addEmptySessionIfMissing(port);
    if (std::string error = listeners.ensureListening(port); !error.empty()) {
      unusable.push_back(port);
      byError[error].push_back(port);
    }
  }
  logUnusablePorts(byError);
  return unusable;
}

}  // namespace engine
