/*
 * Builds the line check settings from the built-in defaults and the environment, and picks the
 * target that a check connects to. A value that fails its check is reported on stderr and the
 * default stays, so a bad variable never stops the engine from starting its checks with usable
 * settings.
 */
#include "LineCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace engine {

namespace {

bool isValidProbeHost(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (unsigned char c : host) {
    // A colon is refused too, since probeTarget appends ":443" itself.
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  }
  return true;
}

// "host:port" with a port of 1..65535.
bool isHostAndPort(const std::string& text) {
  const auto colon = text.rfind(':');
  // The last condition allows at most five digits, which also keeps stoi from overflowing:
  // "h:65535" has 7 characters and passes (1 + 6 = 7), "h:655350" has 8 and fails.
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || colon + 6 < text.size()) return false;
  const std::string port = text.substr(colon + 1);
  if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return false;
  const int number = std::stoi(port);
  return number >= 1 && number <= 65535;
}

}  // namespace

std::optional<std::string> caFileFromEnvironment() {
  const char* path = std::getenv("QUENBY_ENGINE_SERVICE_CA_FILE");
  if (path == nullptr || *path == '\0') return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // An empty file leaves the input stream in good state, so the text is tested as well.
  if (!in || text.str().empty()) {
    std::cerr << "engine settings: QUENBY_ENGINE_SERVICE_CA_FILE cannot be read; it is ignored\n";
    return std::nullopt;
  }
  return text.str();
}

LineCheckSettings LineCheckSettings::fromEnvironment() {
  LineCheckSettings settings;
  if (const char* host = std::getenv("QUENBY_ENGINE_PROBE_HOST")) {
    if (isValidProbeHost(host)) {
      settings.probeHost = host;
    } else {
      std::cerr << "QUENBY_ENGINE_PROBE_HOST is not a host name; keeping " << settings.probeHost << '\n';
    }
  }
  if (auto pem = caFileFromEnvironment()) settings.extraCaPem.push_back(std::move(*pem));
  if (const char* address = std::getenv("QUENBY_ENGINE_DIRECT_DETECTION_ADDRESS"); address && *address != '\0') {
    if (isHostAndPort(address)) {
      settings.directDetectionAddress = address;
    } else {
      std::cerr << "QUENBY_ENGINE_DIRECT_DETECTION_ADDRESS is not host:port; it is ignored\n";
    }
  }
  return settings;
}

std::string probeTarget(const std::string& protocol, const std::string& domain, const std::string& probeHost) {
  // One missing half is enough to fall back to the probe host.
  if (protocol.empty() || domain.empty()) return probeHost + ":443";
  return domain + (protocol == "https://" ? ":443" : ":80");
}

}  // namespace engine
