// The HTTP proxy side of a local port: CONNECT tunnels and absolute-form requests. Each plain
// request on a client connection is parsed and sent on its own upstream connection (which is
// asked to close after its answer); the client connection stays open for the next request
// when both sides framed their messages and the client asked for nothing else.
#include "http/HttpProxyRequest.h"
#include "newProxy/HandleHttpProxy.h"
#include "newProxy/HttpForwarding.h"
#include "newProxy/UpstreamRoute.h"
#include "utils/Protocol.h"

namespace engine {

namespace {

// Reads until the head is whole. The wait for its first bytes may be the client's idle time
// between requests; from the first byte on, the head runs under one handshake deadline (the
// first head of a connection under the one set at accept). nullopt when the client went away
// or idle, or sent a broken head (refused already).
boost::asio::awaitable<std::optional<sps::HttpRequestParse>> readHead(BufferedConn& conn, ProxyContext& context,
                                                                      std::chrono::steady_clock::duration idle) {
  const auto deadline = context.settings.handshakeDeadline;
  for (;;) {
    sps::HttpRequestParse parsed = sps::parseHttpProxyRequest(conn.buffered());
    if (parsed.status == sps::ParseStatus::Complete) {
      conn.endDeadline();
      co_return parsed;
    }
    if (parsed.status == sps::ParseStatus::Invalid) {
      conn.endDeadline();
      // A first line without a method and a target is closed without a word.
      if (parsed.error.empty()) conn.CloseConn();
      else co_await conn.RefuseConn(parsed.error, deadline);
      co_return std::nullopt;
    }
    if (!conn.hasDeadline() && conn.Buffered() > 0) conn.startDeadline(deadline);
    boost::system::error_code ec;
    if (conn.hasDeadline()) ec = co_await conn.readMore(sps::kHttpHeadLimit + 1);
    else ec = co_await conn.readMoreWithin(idle, sps::kHttpHeadLimit + 1);
    if (ec) {
      conn.CloseConn();
      co_return std::nullopt;
    }
  }
}

// An answer after which the connection carries nothing more.
boost::asio::awaitable<void> answerThenClose(BufferedConn& conn, const std::string& text,
                                             std::chrono::steady_clock::duration deadline) {
  co_await conn.write(text, deadline);
  conn.CloseConn();
}

// The answer is sent in full; what the client may still send is read and dropped for a moment,
// so that closing does not reset the connection under the answer.
boost::asio::awaitable<void> closeAfterAnswer(BufferedConn& conn) {
  boost::system::error_code ignored;
  conn.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int reads = 0; reads < 64 && std::chrono::steady_clock::now() < until; ++reads) {
    conn.consume(conn.Buffered());
    const auto ec = co_await conn.readMoreWithin(until - std::chrono::steady_clock::now());
    if (ec) break;
  }
  conn.CloseConn();
}

}  // namespace

boost::asio::awaitable<void> handleHttp(BufferedConn& conn, int port, ProxyContext& context) {
  const auto deadline = context.settings.handshakeDeadline;
  // The port's binding is read once, for every request the connection carries.
  std::optional<UpstreamRoute> route;
  for (;;) {
    const auto idle = route ? context.settings.httpIdleDeadline : deadline;
    const std::optional<sps::HttpRequestParse> head = co_await readHead(conn, context, idle);
    if (!head) co_return;
    const sps::HTTPRequest& request = head->request;
    if (!route) {
      RouteLookup lookup = lookupRoute(context.state, port);
      if (!lookup.route) {
        co_await conn.RefuseConn(lookup.refusal, deadline);
        co_return;
      }
      route = std::move(lookup.route);
    }
    sps::FramingResult framing;
    if (!request.isConnect()) {
      framing = sps::requestBodyFraming(request);
      if (!framing.framing) {
        // A body that cannot be delimited (RFC 9112 section 6.3) could be read as a request.
        co_await answerThenClose(conn, sps::badRequestText(framing.error), deadline);
        co_return;
      }
    }
    sps::Socks5Dial dial = co_await dialThrough(*route, request.Host, context.state);
    if (!dial.socket) {
      // The upstream could not be reached, or would not reach the site.
      co_await answerThenClose(conn, sps::badGatewayText(dial.error), deadline);
      co_return;
    }
    conn.consume(head->headLength);
    if (request.isConnect()) {
      const auto written = co_await conn.write(sps::kConnectEstablished, deadline);
      if (written) {
        conn.CloseConn();
        co_return;
      }
      co_await relayThrough(conn, dial, conn.takeBuffered(), relaySettings(context));
      co_return;
    }
    const bool again = co_await forwardExchange(conn, dial, request, *framing.framing, context);
    if (!again) {
      co_await closeAfterAnswer(conn);
      co_return;
    }
    conn.trim();
  }
}

}  // namespace engine
