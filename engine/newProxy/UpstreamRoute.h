#pragma once
// What a connection on a port goes through: the port's session and the account, each copied
// once under its own lock, and the dial through the session's upstream SOCKS5 server.
#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>

#include "newProxy/BufferedConn.h"
#include "newProxy/EngineState.h"
#include "utils/Relay.h"
#include "utils/Socks5Client.h"

namespace engine {

struct UpstreamRoute {
  std::string upstreamAddress;  // ForwardIp:ForwardPort
  std::string user;             // UpstreamUserName
  std::string password;
  friend bool operator==(const UpstreamRoute&, const UpstreamRoute&) = default;
};

struct RouteLookup {
  std::optional<UpstreamRoute> route;
  std::string refusal;  // why there is none
};

inline constexpr const char* kNoEntry = "No IP selected for this port";
inline constexpr const char* kNotBound = "The IP specified by the port is not available";
inline constexpr const char* kNoUpstream = "Service acquisition failed";

RouteLookup lookupRoute(const EngineState& state, int port);

boost::asio::awaitable<sps::Socks5Dial> dialThrough(const UpstreamRoute& route, const std::string& target,
                                                    const EngineState& state);

// The RFC 1928 reply code that tells a SOCKS5 client why the upstream dial failed.
std::uint8_t replyCodeForDialError(const std::string& error);

// Hands what the upstream already sent to the client, then relays both ways until both sides
// end (or one has ended and the other stayed silent for the linger); pendingToUpstream goes
// upstream first.
struct RelaySettings {
  std::chrono::steady_clock::duration writeDeadline;
  sps::RelayOptions relay;
};
boost::asio::awaitable<void> relayThrough(BufferedConn& conn, sps::Socks5Dial& dial, std::string pendingToUpstream,
                                          RelaySettings settings);

}  // namespace engine
