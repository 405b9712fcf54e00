#include "ProbeStandIn.h"

#include "newProxy/client/LineCheck.h"
#include "utils/Deadline.h"
#include "utils/Protocol.h"
#include "utils/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cctype>

namespace sandbox {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using engine::kNoThrow;
constexpr std::size_t kHeadLimit = 16 * 1024;
// A line check closes at once; a client that keeps a connection open is let go after this.
constexpr std::chrono::seconds kIdleLimit{20};

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string lineDescription(const ExitLogin& login) {
  if (!login.parsed) return "an unknown line";
  const auto& name = *login.parsed;
  const std::string ip = name.field("Ip");
  if (name.kind == ExitLineKind::Static) return "static IP " + ip;
  if (name.kind == ExitLineKind::Direct) return "static IP " + ip + " by direct connection";
  return "line " + name.field("Sn") + " (" + name.field("City") + ", " + name.field("Country") + "), exit IP " + ip;
}

// Reads until the head of an HTTP request is complete, the client stops, or the limit.
asio::awaitable<std::string> readHead(tcp::socket& client, std::string bytes) {
  char chunk[4096];
  while (bytes.find("\r\n\r\n") == std::string::npos && bytes.size() < kHeadLimit) {
    auto [ec, got] = co_await client.async_read_some(asio::buffer(chunk), kNoThrow);
    if (ec) break;
    bytes.append(chunk, got);
  }
  co_return bytes;
}

asio::awaitable<void> drainUntilClosed(tcp::socket& client) {
  char chunk[4096];
  for (;;) {
    auto [ec, got] = co_await client.async_read_some(asio::buffer(chunk), kNoThrow);
    if (ec) co_return;
  }
}

asio::awaitable<void> answer(tcp::socket& client, std::string pending, const std::string& host, const ExitLogin& login) {
  if (pending.empty()) {
    char chunk[4096];
    auto [ec, got] = co_await client.async_read_some(asio::buffer(chunk), kNoThrow);
    if (ec) co_return;
    pending.assign(chunk, got);
  }
  if (!engine::sps::IsHTTP(pending)) {
    co_await drainUntilClosed(client);
    co_return;
  }
  co_await readHead(client, std::move(pending));
  const std::string body = probePage(host, login);
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  co_await asio::async_write(client, asio::buffer(response), kNoThrow);
  boost::system::error_code ignored;
  client.shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace

bool isProbeHost(const std::string& host, const std::vector<std::string>& probeHosts) {
  const std::string lower = lowerCase(host);
  return std::any_of(probeHosts.begin(), probeHosts.end(),
                     [&lower](const std::string& name) { return lowerCase(name) == lower; });
}

std::vector<std::string> probeHostsFromEnvironment() { return {engine::LineCheckSettings::fromEnvironment().probeHost}; }

std::string probePage(const std::string& host, const ExitLogin& login) {
  return "The sandbox exit answered for " + host + ": reached through " + lineDescription(login) + ".\n";
}

asio::awaitable<void> serveAsProbeHost(tcp::socket client, std::string pending, std::string host, ExitLogin login) {
  using namespace asio::experimental::awaitable_operators;
  co_await (answer(client, std::move(pending), host, login) || engine::sps::expireAfter(kIdleLimit));
}

}  // namespace sandbox
