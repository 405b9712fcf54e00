#pragma once
// What the engine's service calls and automatic bindings work with. Shared by the extraction
// routes and every background task they start, so it lives as long as the last of them.
#include <cstddef>
#include <functional>
#include <string>

#include "newProxy/client/LineCheck.h"
#include "newProxy/service/ServiceOptions.h"

namespace engine {
class EngineState;
}

namespace engine::service {

struct ServiceContext {
  EngineState& state;
  // Opens the port's listener or finds it; empty when it listens, else the reason.
  std::function<std::string(int)> ensureListening;
  std::string cipherKey;
  LineCheckSettings checks;
  ServiceOptions service;
  std::size_t maxForwardRecords = 10000;
};

}  // namespace engine::service
