/*
 * Reads a port number, or a host and port pair, out of form text, and gives nullopt for text that
 * does not fit.
 */
#include "BindingForm.h"

#include "Engine.h"

#include <algorithm>

namespace engine::api {

std::optional<int> localPort(const std::string& text) {
  const int port = parseStartInteger(text);
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

std::optional<UpstreamAddress> splitForward(const std::string& forward) {
  // Exactly one ":" means find() below cannot miss; "::1:1080" has three and is refused.
  if (std::count(forward.begin(), forward.end(), ':') != 1) return std::nullopt;
  const auto colon = forward.find(':');
  return UpstreamAddress{forward.substr(0, colon), parseStartInteger(forward.substr(colon + 1))};
}

}  // namespace engine::api
