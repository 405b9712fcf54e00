#include "ExitSession.h"

#include "ProbeStandIn.h"

#include "utils/Socks5Client.h"

#include "struct/Socks5.h"
#include "utils/Deadline.h"
#include "utils/Relay.h"
#include "utils/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace sandbox {

namespace {

namespace asio = boost::asio;
namespace sps = engine::sps;
using asio::ip::tcp;
using engine::kNoThrow;
// Longest client message: an RFC 1929 login (1 + 1 + 255 + 1 + 255 bytes).
constexpr std::size_t kMessageLimit = 513;
constexpr std::chrono::seconds kHandshakeDeadline{20};

// Bytes read from the client and not yet consumed by a parser.
struct ClientBytes {
  std::string held;

  void consume(std::size_t count) { held.erase(0, count); }
};

// Reads until parse(held) leaves NeedMore; a closed client or an endless message gives nullopt.
template <typename Parse>
asio::awaitable<std::optional<std::invoke_result_t<Parse, std::string_view>>> readMessage(tcp::socket& client,
                                                                                          ClientBytes& bytes,
                                                                                          Parse parse) {
  char chunk[kMessageLimit];
  for (;;) {
    auto result = parse(std::string_view(bytes.held));
    if (result.status != sps::ParseStatus::NeedMore) co_return result;
    if (bytes.held.size() >= kMessageLimit) co_return std::nullopt;
    auto [ec, got] = co_await client.async_read_some(asio::buffer(chunk), kNoThrow);
    if (ec) co_return std::nullopt;
    bytes.held.append(chunk, got);
  }
}

template <std::size_t N>
asio::awaitable<bool> send(tcp::socket& socket, const std::array<char, N>& message) {
  auto [ec, written] = co_await asio::async_write(socket, asio::buffer(message), kNoThrow);
  co_return !ec;
}

std::uint8_t replyCodeFor(const boost::system::error_code& ec) {
  if (ec == asio::error::connection_refused) return sps::socks5::ConnectionRefused;
  if (ec == asio::error::network_unreachable) return sps::socks5::NetworkUnreachable;
  if (ec == asio::error::timed_out) return sps::socks5::TtlExpired;
  if (ec == asio::error::host_unreachable || ec == asio::error::host_not_found ||
      ec == asio::error::host_not_found_try_again) {
    return sps::socks5::HostUnreachable;
  }
  return sps::socks5::GeneralFailure;
}

asio::awaitable<boost::system::error_code> dialTarget(tcp::socket& target, const sps::Socks5Request& request) {
  // A named value: g++ 12 mishandles temporaries that live across a co_await.
  const sps::HostPort address{request.host, request.port};
  auto dialError = co_await sps::dialHostPort(target, address);
  co_return dialError;
}

// Method selection: only the user-name login is offered to clients.
asio::awaitable<bool> selectUserPass(tcp::socket& client, ClientBytes& bytes) {
  const auto greeting = co_await readMessage(client, bytes, sps::parseSocks5Greeting);
  if (!greeting || greeting->status != sps::ParseStatus::Complete) co_return false;
  bytes.consume(greeting->consumed);
  if (!greeting->offersUserPass) {
    co_await send(client, sps::socks5MethodSelection(sps::socks5::kMethodNoneAcceptable));
    co_return false;
  }
  co_return co_await send(client, sps::socks5MethodSelection(sps::socks5::kMethodUserPass));
}

// An accepted login waits this long before its answer, when a test asks for it.
asio::awaitable<void> holdBack(tcp::socket& client, const ExitScript& script) {
  const std::chrono::milliseconds delay = script.loginDelay();
  if (delay.count() <= 0) co_return;
  asio::steady_timer timer(client.get_executor(), delay);
  co_await timer.async_wait(kNoThrow);
}

// Who the login is and whether it may pass: a known account's password with one of its
// user-name forms (a static form only for an IP the account holds), else the direct-connection
// credentials of a taken static IP.
ExitLogin judgeLogin(const sps::Socks5UserPass& login, const ExitAccounts& accounts, const ExitScript& script) {
  ExitLogin seen{std::chrono::system_clock::now(), login.user, false, parseExitUserName(login.user, accounts.names()), {}};
  if (seen.parsed && accounts.passwordMatches(seen.parsed->account, login.password)) {
    seen.accepted = accounts.mayUse(*seen.parsed) && !script.refuses(*seen.parsed);
  } else if (auto direct = accounts.directLogin(login.user, login.password)) {
    seen.parsed = std::move(direct);
    seen.accepted = !script.refuses(*seen.parsed);
  }
  return seen;
}

asio::awaitable<std::optional<ExitLogin>> checkLogin(tcp::socket& client, ClientBytes& bytes,
                                                     const ExitAccounts& accounts, LoginLog& log,
                                                     const ExitScript& script) {
  const auto login = co_await readMessage(client, bytes, sps::parseSocks5UserPass);
  if (!login || login->status != sps::ParseStatus::Complete) co_return std::nullopt;
  bytes.consume(login->consumed);
  ExitLogin seen = judgeLogin(*login, accounts, script);
  if (!seen.accepted) {
    // Recorded before the answer, so whoever reads the log after the refusal finds it.
    log.add(seen);
    co_await send(client, sps::socks5UserPassStatus(false));
    co_return std::nullopt;
  }
  co_await holdBack(client, script);
  const bool answered = co_await send(client, sps::socks5UserPassStatus(true));
  if (!answered) {
    log.add(seen);
    co_return std::nullopt;
  }
  co_return seen;
}

asio::awaitable<std::optional<sps::Socks5Request>> readConnect(tcp::socket& client, ClientBytes& bytes) {
  const auto request = co_await readMessage(client, bytes, sps::parseSocks5Request);
  if (!request) co_return std::nullopt;
  if (request->status == sps::ParseStatus::Invalid) {
    co_await send(client, sps::socks5Reply(request->replyCode));
    co_return std::nullopt;
  }
  bytes.consume(request->consumed);
  if (request->request.command != sps::socks5::Connect) {
    co_await send(client, sps::socks5Reply(sps::socks5::CommandNotSupported));
    co_return std::nullopt;
  }
  co_return request->request;
}

// The client's side of a finished handshake: the connected target (none when the exit stands
// in for a probe host or serves the client itself) and bytes it already sent past its CONNECT.
struct OpenedTarget {
  std::optional<tcp::socket> target;
  std::string pending;
  ExitLogin login;
  std::string host;
  std::uint16_t port = 0;
};

asio::awaitable<std::optional<OpenedTarget>> handshake(tcp::socket& client, const ExitAccounts& accounts,
                                                       LoginLog& log, const std::vector<std::string>& probeHosts,
                                                       const ExitScript& script, bool fast) {
  ClientBytes bytes;
  const bool methodAgreed = co_await selectUserPass(client, bytes);
  if (!methodAgreed) co_return std::nullopt;
  auto login = co_await checkLogin(client, bytes, accounts, log, script);
  if (!login) co_return std::nullopt;
  const auto request = co_await readConnect(client, bytes);
  if (request) login->target = request->address();
  log.add(*login);
  if (!request) co_return std::nullopt;

  OpenedTarget opened{std::nullopt, {}, *login, request->host, request->port};
  if (!fast && !isProbeHost(request->host, probeHosts)) {
    tcp::socket target(client.get_executor());
    const auto dialError = co_await dialTarget(target, *request);
    if (dialError) {
      co_await send(client, sps::socks5Reply(replyCodeFor(dialError)));
      co_return std::nullopt;
    }
    boost::system::error_code ignored;
    target.set_option(tcp::no_delay(true), ignored);
    opened.target.emplace(std::move(target));
  }
  const bool replied = co_await send(client, sps::socks5Reply(sps::socks5::Succeeded));
  if (!replied) co_return std::nullopt;
  opened.pending = std::move(bytes.held);
  co_return opened;
}

// The fast exit's own target: discards what port 9 gets (RFC 863), echoes anything else (RFC 862).
asio::awaitable<void> serveItself(tcp::socket client, std::string pending, std::uint16_t port) {
  const bool echo = port != 9;
  if (echo && !pending.empty()) {
    auto [writeError, written] = co_await asio::async_write(client, asio::buffer(pending), kNoThrow);
    if (writeError) co_return;
  }
  std::vector<char> buffer(sps::kRelayBufferSize);
  for (;;) {
    auto [readError, got] = co_await client.async_read_some(asio::buffer(buffer), kNoThrow);
    if (got > 0 && echo) {
      auto [writeError, written] = co_await asio::async_write(client, asio::buffer(buffer.data(), got), kNoThrow);
      if (writeError) co_return;
    }
    if (readError) co_return;
  }
}

}  // namespace

void ExitScript::refuseIps(std::vector<std::string> ips) {
  const std::lock_guard lock(mutex_);
  refusedIps_ = std::set<std::string>(ips.begin(), ips.end());
}

bool ExitScript::refuses(const ExitUserName& name) const {
  const std::lock_guard lock(mutex_);
  return refusedIps_.count(name.field("Ip")) > 0;
}

asio::awaitable<void> serveExitClient(tcp::socket client, const ExitAccounts& accounts, LoginLog& log,
                                      const std::vector<std::string>& probeHosts,
                                      std::shared_ptr<asio::ssl::context> probeTls, const ExitScript& script,
                                      bool fast) {
  using namespace asio::experimental::awaitable_operators;
  // A client that stalls in the handshake (or a target that never answers) is dropped.
  auto outcome =
      co_await (handshake(client, accounts, log, probeHosts, script, fast) || sps::expireAfter(kHandshakeDeadline));
  if (outcome.index() != 0) co_return;
  auto& opened = std::get<0>(outcome);
  if (!opened) co_return;
  if (!opened->target && fast) {
    co_await serveItself(std::move(client), std::move(opened->pending), opened->port);
    co_return;
  }
  if (!opened->target) {
    co_await serveAsProbeHost(std::move(client), std::move(opened->pending), opened->host, opened->login, probeTls);
    co_return;
  }
  co_await sps::relay(client, *opened->target, opened->pending);
}

}  // namespace sandbox
