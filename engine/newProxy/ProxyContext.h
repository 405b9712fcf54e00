#pragma once
// What every listener and client connection of the engine works with. Owned by the Engine,
// which outlives the I/O threads.
#include "newProxy/CallerAdmission.h"
#include "newProxy/EngineSettings.h"
#include "newProxy/EngineState.h"
#include "newProxy/IoPool.h"
#include "newProxy/ListenAddresses.h"
#include "newProxy/UpstreamRoute.h"

namespace engine {

struct ProxyContext {
  EngineState& state;
  const EngineSettings& settings;
  CallerAdmission& admission;
  IoPool& pool;
  const ListenAddresses& listen;
};

// Relays splice, each pipe admitted like a connection.
inline RelaySettings relaySettings(const ProxyContext& context) {
  sps::PipeAdmission admitPipe = [&admission = context.admission](int descriptor) -> sps::PipeLease {
    auto ticket = admission.admitPipe(descriptor);
    if (!ticket) return nullptr;
    return std::make_shared<CallerAdmission::Ticket>(std::move(*ticket));
  };
  return {context.settings.handshakeDeadline,
          {context.settings.halfCloseLinger, sps::RelayCopy::Splice, std::move(admitPipe), {}}};
}

}  // namespace engine
