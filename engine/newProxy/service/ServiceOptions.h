#pragma once
// How the engine reaches the service's two API servers.
#include <chrono>
#include <string>
#include <vector>

namespace engine::service {

struct ServiceOptions {
  // The whole exchange, the reading of the body included.
  std::chrono::steady_clock::duration timeout = std::chrono::seconds(12);
  // Trusted besides the system's CAs (a stand-in service's own certificate).
  std::vector<std::string> extraCaPem;

  // Defaults overridden by QUENBY_ENGINE_SERVICE_TIMEOUT_MS (a positive number of
  // milliseconds) and QUENBY_ENGINE_SERVICE_CA_FILE (a PEM file to trust). A malformed value is
  // reported on stderr and the default kept.
  static ServiceOptions fromEnvironment();
};

}  // namespace engine::service
