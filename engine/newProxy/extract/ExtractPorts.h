#pragma once
// Which local ports an extraction endpoint may bind: only ports of the configured range, which
// the application shows and frees, and only ports that listen. A script learns why a port was
// refused from the answer itself.
#include <optional>
#include <string>

namespace engine {
class EngineState;
}

namespace engine::service {
struct ServiceContext;
}

namespace engine::extract {

// Why binding from firstPort is refused, nullopt when it may go ahead: the port lies outside
// the configured range, or it cannot listen (another program holds it).
std::optional<std::string> portRefusal(const service::ServiceContext& context, int firstPort);
// The last port a binding may use: the end of the configured range (65535 before there is one).
int lastBindablePort(const EngineState& state);
// The "port" of a request that names none: the first port of the configured range ("30000",
// the first port of the default range, before there is one).
std::string defaultFirstPort(const EngineState& state);

}  // namespace engine::extract
