#include "Dialer.h"

#include "utils/Socks5Client.h"

namespace engine::client {

namespace {

std::string joinTarget(const std::string& host, std::uint16_t port) {
  const bool isV6 = host.find(':') != std::string::npos;
  return (isV6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

boost::asio::awaitable<DialResult> dialThroughSocks5(std::string server, std::string user, std::string password,
                                                     std::string host, std::uint16_t port, Deadline deadline) {
  const auto remaining = std::max<std::chrono::steady_clock::duration>(deadline - std::chrono::steady_clock::now(),
                                                                       std::chrono::milliseconds(1));
  auto dial = co_await engine::sps::socks5Connect(server, user, password, joinTarget(host, port), remaining);
  if (!dial.error.empty()) co_return DialResult{std::nullopt, dial.error};
  // HTTP and TLS clients speak first: bytes from the target before the request mean a broken peer.
  if (!dial.leftover.empty()) co_return DialResult{std::nullopt, "socks connect: unexpected bytes before the request"};
  co_return DialResult{std::move(dial.socket), {}};
}

}  // namespace

Dialer socks5Dialer(std::string server, std::string user, std::string password) {
  // Not a coroutine itself: every call copies the login into the dial's own frame, so the
  // dial never refers back to this closure.
  return [server = std::move(server), user = std::move(user), password = std::move(password)](
             std::string host, std::uint16_t port, Deadline deadline) {
    return dialThroughSocks5(server, user, password, std::move(host), port, deadline);
  };
}

}  // namespace engine::client
