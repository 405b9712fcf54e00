#pragma once
// Reading the binding forms: local ports and the deciphered upstream address.
#include <optional>
#include <string>

namespace engine::api {

// A local port is 1..65535; anything else (absent, empty, not a number) is refused.
std::optional<int> localPort(const std::string& text);

struct UpstreamAddress {
  std::string host;
  int port = 0;  // 0 when the port part is not a number: the relay then refuses the port
};

// "ip:port" as deciphered; nullopt unless it splits into exactly two parts at ":".
std::optional<UpstreamAddress> splitForward(const std::string& forward);

}  // namespace engine::api
