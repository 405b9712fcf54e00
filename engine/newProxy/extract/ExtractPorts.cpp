/*
 * Checks a requested first port against the configured range and makes sure it listens, returning
 * a message for the script on refusal. The other two functions supply the range's ends, with fixed
 * values while no range is set.
 */
#include "newProxy/extract/ExtractPorts.h"

#include "newProxy/EngineState.h"
#include "newProxy/Log.h"
#include "newProxy/service/ServiceContext.h"

namespace engine::extract {

std::optional<std::string> portRefusal(const service::ServiceContext& context, int firstPort) {
  const std::string port = std::to_string(firstPort);
  // Without a range this test is skipped. It runs first, so a port outside the range is refused
  // even if it already listens.
  if (const auto range = context.state.portRange(); range && !range->contains(firstPort)) {
    return "Port " + port + " is outside the port range " + std::to_string(range->first) + "-" +
           std::to_string(range->last) + ", please change the port";
  }
  if (context.state.listeningPorts.contains(firstPort)) return std::nullopt;
  // This call may open the port, so a nullopt result can leave a new listener behind.
  const std::string error = context.ensureListening(firstPort);
  if (error.empty()) return std::nullopt;
  logLine("extraction: port " + port + " cannot listen: " + error);
  return "Port " + port + " cannot listen (" + error + "), please change the port";
}

std::string defaultFirstPort(const EngineState& state) {
  const auto range = state.portRange();
  return range ? std::to_string(range->first) : "30000";
}

int lastBindablePort(const EngineState& state) {
  const auto range = state.portRange();
  return range ? range->last : 65535;
}

}  // namespace engine::extract
