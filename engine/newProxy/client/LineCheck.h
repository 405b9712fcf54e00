#pragma once
// The checks that a line works: a login at the line's upstream SOCKS5 server with the
// account's credentials and a connect to a probe target (rapid), or that plus an HTTP request
// through the line (accurate). Each check owns copies of everything it uses and takes no
// lock, so a binding never waits on another port's check.
#include "newProxy/Auth.h"
#include "newProxy/Session.h"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class EngineState;

struct LineCheckSettings {
  // The well-known host that the rapid checks connect to on port 443 when the binding names
  // no detection target, and that every static check uses.
  std::string probeHost = "www.google.com";
  // The upstream dial and login, which alone would have no bound.
  std::chrono::steady_clock::duration connectDeadline = std::chrono::seconds(10);
  std::chrono::steady_clock::duration httpTimeout = std::chrono::seconds(15);
  int maxRedirects = 10;
  // Certificate authorities trusted besides the system's (a stand-in service's own).
  std::vector<std::string> extraCaPem;
  // "host:port" that the direct detection requests to the probe host dial instead of it (a
  // stand-in service answers them; TLS still verifies the probe host's name); empty: the host
  // itself.
  std::string directDetectionAddress;

  // Defaults overridden by QUENBY_ENGINE_PROBE_HOST (a host name or address, without port),
  // QUENBY_ENGINE_SERVICE_CA_FILE (a PEM file to trust) and
  // QUENBY_ENGINE_DIRECT_DETECTION_ADDRESS ("host:port").
  static LineCheckSettings fromEnvironment();
};

// The PEM text of QUENBY_ENGINE_SERVICE_CA_FILE; nullopt when it is not set (an unreadable
// file is reported on stderr and counts as not set).
std::optional<std::string> caFileFromEnvironment();

// Empty on success, else the failure's text.
using CheckError = std::string;

// "host:port" of the SOCKS5 connect: the probe host on 443 when protocol or domain is empty,
// domain on 443 for exactly "https://", domain on 80 otherwise.
std::string probeTarget(const std::string& protocol, const std::string& domain, const std::string& probeHost);

// The debug lines go through PrintInfo of state; state must outlive the check.
boost::asio::awaitable<CheckError> HttpDetection(std::string protocol, std::string domain, LineCheckSettings settings,
                                                 const EngineState& state);

boost::asio::awaitable<CheckError> RefreshUserSn(Auth auth, std::string user, std::string password,
                                                 std::string protocol, std::string domain, Session session,
                                                 LineCheckSettings settings, const EngineState& state);

boost::asio::awaitable<CheckError> RefreshUserSnWithHttp(Auth auth, std::string user, std::string password,
                                                         std::string protocol, std::string domain, Session session,
                                                         LineCheckSettings settings, const EngineState& state);

boost::asio::awaitable<CheckError> RefreshStaticUserSn(Auth auth, std::string user, std::string password,
                                                       Session session, LineCheckSettings settings,
                                                       const EngineState& state);

}  // namespace engine
