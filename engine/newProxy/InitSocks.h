#pragma once
#include <vector>

#include "newProxy/HttpToSocks5.h"

namespace engine {

// Opens the configured range startPort .. startPort + portNum - 1 (ports above 65535 do not
// exist and are skipped); every port gets an empty session entry unless a binding already
// made one. Returns the ports that could not listen.
std::vector<int> InitSocks(ProxyListeners& listeners, EngineState& state, int startPort, int portNum);

}  // namespace engine
