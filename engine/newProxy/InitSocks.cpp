#include "newProxy/InitSocks.h"

namespace engine {

std::vector<int> InitSocks(ProxyListeners& listeners, EngineState& state, int startPort, int portNum) {
  if (startPort < 1) {
    // Not a port: the listen fails once and is logged, instead of once per number below 1.
    listeners.ensureListening(startPort);
    return {startPort};
  }
  std::vector<int> unusable;
  const long long last = std::min<long long>(static_cast<long long>(startPort) + portNum - 1, 65535);
  for (long long p = startPort; p <= last; ++p) {
    const int port = static_cast<int>(p);
    // The entry first: a listener that fails removes it again, one that opens keeps it.
    state.addEmptySessionIfMissing(port);
    if (!listeners.ensureListening(port).empty()) unusable.push_back(port);
  }
  return unusable;
}

}  // namespace engine
