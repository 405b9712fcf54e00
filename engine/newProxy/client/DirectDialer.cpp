/*
 * Opens TCP connections by resolving a name and trying its endpoints, with both steps racing one
 * timer. Failures come back as text in DialResult, beside an empty socket. directDialer hands out
 * that coroutine as it is, while standInDialer wraps it and swaps host and port for one chosen
 * name.
 */
#include "Dialer.h"
#include "utils/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <cctype>

namespace engine::client {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;

namespace {


std::string lowerCase(std::string text) {
  // Taken as unsigned char because tolower is undefined for negative values, which a plain char
  // can hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

asio::awaitable<DialResult> dialDirect(std::string host, std::uint16_t port, Deadline deadline) {
  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  asio::steady_timer timer(executor);
  // Set once for both steps, so time spent resolving is taken from what is left for connecting.
  timer.expires_at(deadline);
  // The first to finish cancels the other; index 1 means the timer won.
  auto resolved = co_await (resolver.async_resolve(host, std::to_string(port), kNoThrow) || timer.async_wait(kNoThrow));
  if (resolved.index() == 1) co_return DialResult{std::nullopt, "dial " + host + ": i/o timeout"};
  auto [resolveError, endpoints] = std::get<0>(resolved);
  if (resolveError) co_return DialResult{std::nullopt, "dial " + host + ": " + resolveError.message()};

  tcp::socket socket(executor);
  auto connected = co_await (asio::async_connect(socket, endpoints, kNoThrow) || timer.async_wait(kNoThrow));
  if (connected.index() == 1) co_return DialResult{std::nullopt, "dial " + host + ": i/o timeout"};
  auto [connectError, endpoint] = std::get<0>(connected);
  if (connectError) co_return DialResult{std::nullopt, "dial " + host + ": " + connectError.message()};
  co_return DialResult{std::move(socket), {}};
}

}  // namespace

Dialer directDialer() { return dialDirect; }

Dialer standInDialer(const std::string& host, const std::string& address) {
  const auto colon = address.rfind(':');
  std::string standIn = address.substr(0, colon);
  const auto standInPort = static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1)));
  return [host = lowerCase(host), standIn = std::move(standIn), standInPort](std::string target, std::uint16_t port,
                                                                            Deadline deadline) {
    if (lowerCase(target) == host) return dialDirect(standIn, standInPort, deadline);
    return dialDirect(std::move(target), port, deadline);
  };
}

}  // namespace engine::client
