// The SOCKS5 side of a local port (RFC 1928, CONNECT only). Clients are never asked for
// credentials: one that offers only the user-name login (RFC 1929) is given that method, and
// whatever name and password it sends are taken. A refusal is the reply code and the close, as
// a SOCKS5 client expects; its reason goes to the debug log.
#include "newProxy/HandleHttpProxy.h"
#include "newProxy/PrintInfo.h"
#include "newProxy/UpstreamRoute.h"
#include "struct/Socks5.h"

namespace engine {

namespace {

namespace s5 = sps::socks5;

template <std::size_t N>
std::string_view bytesOf(const std::array<char, N>& bytes) {
  return {bytes.data(), bytes.size()};
}

void closeWithReason(BufferedConn& conn, std::string_view reason, ProxyContext& context) {
  PrintInfo(context.state, {"socks5 refused:", reason});
  conn.CloseConn();
}

// A SOCKS5 failure: the reply with its code, then the close.
boost::asio::awaitable<void> refuseWithReply(BufferedConn& conn, std::uint8_t code, std::string_view reason,
                                             ProxyContext& context) {
  conn.endDeadline();
  co_await conn.write(bytesOf(sps::socks5Reply(code)), context.settings.handshakeDeadline);
  closeWithReason(conn, reason, context);
}

// Reads until the request is whole; nullopt when the client stopped or broke the protocol
// (the reply, if any, is already written, and the connection closed).
boost::asio::awaitable<std::optional<sps::Socks5Request>> readRequest(BufferedConn& conn, ProxyContext& context) {
  for (;;) {
    const sps::Socks5RequestParse parsed = sps::parseSocks5Request(conn.buffered());
    if (parsed.status == sps::ParseStatus::Complete) {
      conn.consume(parsed.consumed);
      co_return parsed.request;
    }
    if (parsed.status == sps::ParseStatus::Invalid) {
      co_await refuseWithReply(conn, parsed.replyCode, parsed.error, context);
      co_return std::nullopt;
    }
    const auto ec = co_await conn.readMore();
    if (ec) {
      closeWithReason(conn, "read req data fail,ERR: " + ec.message(), context);
      co_return std::nullopt;
    }
  }
}

// Reads until the greeting is whole; nullopt when the client stopped or went quiet first (the
// connection is closed then).
boost::asio::awaitable<std::optional<sps::Socks5Greeting>> readGreeting(BufferedConn& conn) {
  for (;;) {
    sps::Socks5Greeting greeting = sps::parseSocks5Greeting(conn.buffered());
    if (greeting.status != sps::ParseStatus::NeedMore) co_return greeting;
    const auto ec = co_await conn.readMore();
    if (ec) {
      conn.CloseConn();
      co_return std::nullopt;
    }
  }
}

// No authentication when the client offers it, else the user-name login it offers instead;
// nullopt when it offers neither.
std::optional<std::uint8_t> chosenMethod(const sps::Socks5Greeting& greeting) {
  if (greeting.status != sps::ParseStatus::Complete) return std::nullopt;
  if (greeting.offersNoAuth) return s5::kMethodNoAuth;
  if (greeting.offersUserPass) return s5::kMethodUserPass;
  return std::nullopt;
}

// The client's RFC 1929 login, taken whatever it names. False when the client broke it or went
// away (the connection is closed then).
boost::asio::awaitable<bool> takeAnyLogin(BufferedConn& conn, ProxyContext& context) {
  const auto deadline = context.settings.handshakeDeadline;
  for (;;) {
    const sps::Socks5UserPass login = sps::parseSocks5UserPass(conn.buffered());
    if (login.status == sps::ParseStatus::Complete) {
      conn.consume(login.consumed);
      const auto ec = co_await conn.write(bytesOf(sps::socks5UserPassStatus(true)), deadline);
      co_return !ec;
    }
    if (login.status == sps::ParseStatus::Invalid) {
      co_await conn.write(bytesOf(sps::socks5UserPassStatus(false)), deadline);
      closeWithReason(conn, "not an RFC 1929 login", context);
      co_return false;
    }
    const auto ec = co_await conn.readMore();
    if (ec) {
      conn.CloseConn();
      co_return false;
    }
  }
}

}  // namespace

boost::asio::awaitable<void> handleSocks5(BufferedConn& conn, int port, ProxyContext& context) {
  const auto deadline = context.settings.handshakeDeadline;
  const std::optional<sps::Socks5Greeting> greeting = co_await readGreeting(conn);
  if (!greeting) co_return;
  const std::optional<std::uint8_t> method = chosenMethod(*greeting);
  if (!method) {
    // Nothing in common with this port (RFC 1928: X'FF', then the close).
    co_await conn.write(bytesOf(sps::socks5MethodSelection(s5::kMethodNoneAcceptable)), deadline);
    conn.CloseConn();
    co_return;
  }
  conn.consume(greeting->consumed);
  const auto selected = co_await conn.write(bytesOf(sps::socks5MethodSelection(*method)), deadline);
  if (selected) {
    conn.CloseConn();
    co_return;
  }
  if (*method == s5::kMethodUserPass) {
    const bool loggedIn = co_await takeAnyLogin(conn, context);
    if (!loggedIn) co_return;
  }
  const std::optional<sps::Socks5Request> request = co_await readRequest(conn, context);
  if (!request) co_return;
  conn.endDeadline();
  if (request->command == s5::Bind) {
    co_await refuseWithReply(conn, s5::CommandNotSupported, "CMD_BIND_ERROR", context);
    co_return;
  }
  if (request->command == s5::UdpAssociate) {
    co_await refuseWithReply(conn, s5::CommandNotSupported, "CMD_ASSOCIATE_ERROR", context);
    co_return;
  }
  if (request->command != s5::Connect) {
    co_await refuseWithReply(conn, s5::CommandNotSupported, sps::socks5ReplyText(s5::CommandNotSupported), context);
    co_return;
  }
  const RouteLookup lookup = lookupRoute(context.state, port);
  if (!lookup.route) {
    co_await refuseWithReply(conn, s5::GeneralFailure, lookup.refusal, context);
    co_return;
  }
  sps::Socks5Dial dial = co_await dialThrough(*lookup.route, request->address(), context.state);
  if (!dial.socket) {
    co_await refuseWithReply(conn, replyCodeForDialError(dial.error), dial.error, context);
    co_return;
  }
  // Success is told only now that the upstream holds the connection.
  const auto reply = sps::socks5Reply(s5::Succeeded);
  const auto written = co_await conn.write(bytesOf(reply), deadline);
  if (written) {
    conn.CloseConn();
    co_return;
  }
  co_await relayThrough(conn, dial, conn.takeBuffered(), relaySettings(context));
}

}  // namespace engine
