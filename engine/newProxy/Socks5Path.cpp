// The SOCKS5 side of a local port (RFC 1928, no authentication, CONNECT only).
#include "newProxy/EarlyUpstream.h"
#include "newProxy/HandleHttpProxy.h"
#include "newProxy/UpstreamRoute.h"
#include "struct/Socks5.h"

namespace engine {

namespace {

namespace s5 = sps::socks5;

std::string_view replyBytes(const std::array<char, 10>& reply) { return {reply.data(), reply.size()}; }

boost::asio::awaitable<void> refuseWithReply(BufferedConn& conn, std::uint8_t code, std::string_view reason,
                                             ProxyContext& context);

// Reads until the request is whole; nullopt when the client stopped or broke the protocol
// (the reply, if any, is already written).
boost::asio::awaitable<std::optional<sps::Socks5Request>> readRequest(BufferedConn& conn, ProxyContext& context) {
  const auto deadline = context.settings.handshakeDeadline;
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
    const bool nothingYet = conn.Buffered() == 0;
    const auto ec = co_await conn.readMore();
    if (ec) {
      if (nothingYet) co_await conn.RefuseConn("read req data fail,ERR: " + ec.message(), deadline);
      else conn.CloseConn();
      co_return std::nullopt;
    }
  }
}

// A SOCKS5 failure: the reply with its code, then the refusal text.
boost::asio::awaitable<void> refuseWithReply(BufferedConn& conn, std::uint8_t code, std::string_view reason,
                                             ProxyContext& context) {
  conn.endDeadline();
  const auto deadline = context.settings.handshakeDeadline;
  const auto reply = sps::socks5Reply(code);
  co_await conn.write(replyBytes(reply), deadline);
  co_await conn.RefuseConn(reason, deadline);
}

// Reads until the greeting is whole; nullopt when the client stopped or went quiet first (the
// connection is closed then: a SOCKS5 client is never answered with HTTP text).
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

}  // namespace

boost::asio::awaitable<void> handleSocks5(BufferedConn& conn, int port, ProxyContext& context,
                                          std::unique_ptr<EarlyUpstream>& early) {
  const auto deadline = context.settings.handshakeDeadline;
  const std::optional<sps::Socks5Greeting> greeting = co_await readGreeting(conn);
  if (!greeting) co_return;
  if (greeting->status != sps::ParseStatus::Complete || !greeting->offersNoAuth) {
    // Local clients are never asked for credentials, so a client that cannot do without has
    // no method in common with this port (RFC 1928: X'FF', then the close).
    const auto none = sps::socks5MethodSelection(s5::kMethodNoneAcceptable);
    co_await conn.write(std::string_view(none.data(), none.size()), deadline);
    conn.CloseConn();
    co_return;
  }
  conn.consume(greeting->consumed);
  const auto noAuth = sps::socks5MethodSelection(s5::kMethodNoAuth);
  const auto selected = co_await conn.write(std::string_view(noAuth.data(), noAuth.size()), deadline);
  if (selected) {
    conn.CloseConn();
    co_return;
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
  sps::Socks5Dial dial = co_await dialThrough(*lookup.route, request->address(), context.state, early);
  if (!dial.socket) {
    co_await refuseWithReply(conn, replyCodeForDialError(dial.error), dial.error, context);
    co_return;
  }
  // Success is told only now that the upstream holds the connection.
  const auto reply = sps::socks5Reply(s5::Succeeded);
  const auto written = co_await conn.write(replyBytes(reply), deadline);
  if (written) {
    conn.CloseConn();
    co_return;
  }
  co_await relayThrough(conn, dial, conn.takeBuffered(), relaySettings(context));
}

}  // namespace engine
