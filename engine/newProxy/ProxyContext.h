#pragma once
// What every listener and client connection of the engine works with. Owned by the Engine,
// which outlives the I/O threads.
#include "newProxy/CallerAdmission.h"
#include "newProxy/EngineSettings.h"
#include "newProxy/EngineState.h"
#include "newProxy/IoPool.h"
#include "newProxy/UpstreamRoute.h"

namespace engine {

struct ProxyContext {
  EngineState& state;
  const EngineSettings& settings;
  CallerAdmission& admission;
  IoPool& pool;
};

inline RelayTimes relayTimes(const ProxyContext& context) {
  return {context.settings.handshakeDeadline, context.settings.halfCloseLinger};
}

}  // namespace engine
