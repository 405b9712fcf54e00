#pragma once
// How the HTTP client reaches a host: straight over TCP, or through an upstream SOCKS5
// server with a new login per connection. Each dial finishes (or fails) by the deadline.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine::client {

using Deadline = std::chrono::steady_clock::time_point;

struct DialResult {
  std::optional<boost::asio::ip::tcp::socket> socket;
  std::string error;  // empty on success
};

using Dialer = std::function<boost::asio::awaitable<DialResult>(std::string host, std::uint16_t port, Deadline)>;

Dialer directDialer();
// Dials address ("host:port") for requests to host (any letter case), any other host directly.
Dialer standInDialer(const std::string& host, const std::string& address);
// server: "host:port" of the upstream; the target host is passed on by name, unresolved.
Dialer socks5Dialer(std::string server, std::string user, std::string password);

}  // namespace engine::client
