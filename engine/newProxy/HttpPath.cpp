// The HTTP proxy side of a local port: CONNECT tunnels and absolute-form requests. Each client
// connection carries one request; the head sent upstream asks the target to close after it.
#include "http/HttpProxyRequest.h"
#include "newProxy/HandleHttpProxy.h"
#include "newProxy/UpstreamRoute.h"

namespace engine {

namespace {

// Reads until the head is whole; nullopt when the client went away or sent a broken head
// (refused already).
boost::asio::awaitable<std::optional<sps::HttpRequestParse>> readHead(BufferedConn& conn, ProxyContext& context) {
  const auto deadline = context.settings.handshakeDeadline;
  for (;;) {
    sps::HttpRequestParse parsed = sps::parseHttpProxyRequest(conn.buffered());
    if (parsed.status == sps::ParseStatus::Complete) co_return parsed;
    if (parsed.status == sps::ParseStatus::Invalid) {
      co_await conn.RefuseConn(parsed.error, deadline);
      co_return std::nullopt;
    }
    const auto ec = co_await conn.readMore(deadline, sps::kHttpHeadLimit + 1);
    if (ec) {
      conn.CloseConn();
      co_return std::nullopt;
    }
  }
}

}  // namespace

boost::asio::awaitable<void> handleHttp(BufferedConn& conn, int port, ProxyContext& context) {
  const auto deadline = context.settings.handshakeDeadline;
  const std::optional<sps::HttpRequestParse> head = co_await readHead(conn, context);
  if (!head) co_return;
  const sps::HTTPRequest& request = head->request;
  const RouteLookup lookup = lookupRoute(context.state, port);
  if (!lookup.route) {
    co_await conn.RefuseConn(lookup.refusal, deadline);
    co_return;
  }
  sps::Socks5Dial dial = co_await dialThrough(*lookup.route, request.Host, context.state);
  if (!dial.socket) {
    co_await conn.RefuseConn(dial.error, deadline);
    co_return;
  }
  conn.consume(head->headLength);
  if (request.isConnect()) {
    const auto written = co_await conn.write(sps::kConnectEstablished, deadline);
    if (written) {
      conn.CloseConn();
      co_return;
    }
    co_await relayThrough(conn, dial, conn.takeBuffered(), relayTimes(context));
    co_return;
  }
  // Body bytes that came with the head follow it upstream.
  co_await relayThrough(conn, dial, sps::forwardedHead(request) + conn.takeBuffered(), relayTimes(context));
}

}  // namespace engine
