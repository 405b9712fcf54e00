#pragma once
// Client of an upstream SOCKS5 server with user-name login: dial, greet, log in, CONNECT.
// Every step runs under one deadline; errors come back as readable text for the refusal. The
// messages go out as the socket takes them, without a queued write each.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace engine::sps {

inline constexpr std::chrono::seconds kUpstreamDeadline{10};

struct Socks5Dial {
  std::optional<boost::asio::ip::tcp::socket> socket;  // connected through the upstream on success
  std::string error;                                    // empty on success
  std::string leftover;                                 // bytes the server sent after its reply
};

// server: "host:port" of the upstream SOCKS5 server; target: "host:port" to CONNECT to
// (IPv6 in brackets). An empty user name dials without authentication.
boost::asio::awaitable<Socks5Dial> socks5Connect(std::string server, std::string user, std::string password,
                                                 std::string target,
                                                 std::chrono::steady_clock::duration deadline = kUpstreamDeadline);

// Splits "host:port" / "[v6]:port"; nullopt when the port is missing or not 1..65535.
struct HostPort {
  std::string host;
  std::uint16_t port = 0;
};
std::optional<HostPort> splitHostPort(std::string_view address);

class SocketDeadline;

// Connects the socket to host:port. An IP literal is dialled as it is: the resolver runs on a
// thread of its own, and the hand-over costs every connection a round of latency. A name's
// lookup ends with the deadline, when one is given.
boost::asio::awaitable<boost::system::error_code> dialHostPort(boost::asio::ip::tcp::socket& socket,
                                                               const HostPort& server,
                                                               const SocketDeadline* deadline = nullptr);

}  // namespace engine::sps
