#include "LineCheck.h"

#include <cctype>
#include <cstdlib>
#include <iostream>

namespace engine {

namespace {

bool isValidProbeHost(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (unsigned char c : host) {
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  }
  return true;
}

}  // namespace

LineCheckSettings LineCheckSettings::fromEnvironment() {
  LineCheckSettings settings;
  if (const char* host = std::getenv("QUENBY_ENGINE_PROBE_HOST")) {
    if (isValidProbeHost(host)) {
      settings.probeHost = host;
    } else {
      std::cerr << "QUENBY_ENGINE_PROBE_HOST is not a host name; keeping " << settings.probeHost << '\n';
    }
  }
  return settings;
}

std::string probeTarget(const std::string& protocol, const std::string& domain, const std::string& probeHost) {
  if (protocol.empty() || domain.empty()) return probeHost + ":443";
  return domain + (protocol == "https://" ? ":443" : ":80");
}

}  // namespace engine
