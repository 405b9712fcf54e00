#pragma once
// The engine's configuration values. Nothing secret or service-specific lives in the code:
// the defaults are the development values, and the environment overrides them.
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "CipherSettings.h"

namespace engine {

using AllowedNetwork = std::variant<boost::asio::ip::network_v4, boost::asio::ip::network_v6>;

struct EngineSettings {
  // The password left in place of the account's after sign-out: six decimal digits.
  std::string placeholderPassword = "123456";
  std::size_t maxClientConnections = 9000;
  // The local API's callers: a cap on open connections, a cap per address of callers that are
  // not loopback, and the share of each cap left to loopback alone.
  std::size_t maxApiConnections = 256;
  std::size_t maxApiConnectionsPerAddress = 16;
  std::size_t apiLoopbackReserve = 32;
  std::size_t proxyLoopbackReserve = 256;
  // Descriptors only loopback callers may take, so this machine keeps working near the limit.
  std::size_t descriptorReserve = 512;
  // How often the counts of accepted and refused connections are written to the log.
  std::chrono::seconds logSummaryPeriod{60};
  // How often the proxy ports' connections are looked at, to give back what a burst of them
  // left once they are gone.
  std::chrono::steady_clock::duration memoryReturnPeriod = std::chrono::seconds(5);
  // The log goes to standard output, or to this file, which rotates at logMaxBytes keeping
  // logKeep older files beside it.
  std::string logFile;
  std::uint64_t logMaxBytes = 10 * 1024 * 1024;
  int logKeep = 3;
  std::size_t maxForwardRecords = 10000;
  // Other machines may use the proxy ports only when this is on, and then only from the
  // allow-list (an empty list admits every peer).
  bool lanSharing = false;
  std::vector<AllowedNetwork> lanAllowList;
  std::chrono::seconds handshakeDeadline{20};
  // How long an HTTP proxy client's connection may wait for its next request.
  std::chrono::steady_clock::duration httpIdleDeadline = std::chrono::seconds(60);
  std::chrono::seconds keepAlivePeriod{30};
  // After one direction of a relay ended, how long the other may stay silent before both close.
  std::chrono::steady_clock::duration halfCloseLinger = std::chrono::seconds(60);
  brindle::CipherSettings cipher = brindle::CipherSettings::developmentDefaults();

  // Defaults overridden by QUENBY_ENGINE_PLACEHOLDER_PASSWORD, QUENBY_ENGINE_MAX_CONNECTIONS,
  // QUENBY_ENGINE_MAX_RECORDS, QUENBY_ENGINE_LOG_FILE, QUENBY_ENGINE_LOG_MAX_BYTES,
  // QUENBY_ENGINE_LAN_SHARING ("1"/"true"),
  // QUENBY_ENGINE_LAN_ALLOW (comma-separated addresses or CIDR networks) and the cipher's own
  // variables. A malformed value is reported on stderr and the default kept.
  static EngineSettings fromEnvironment();

  static bool isValidPlaceholderPassword(const std::string& text);
  // "192.168.1.0/24", "fd00::/8" or a single address; false when malformed.
  static bool parseAllowList(const std::string& text, std::vector<AllowedNetwork>& out);
};

}  // namespace engine
