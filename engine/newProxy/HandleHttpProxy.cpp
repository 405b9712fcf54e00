#include "newProxy/HandleHttpProxy.h"

#include "utils/Protocol.h"

namespace engine {

namespace {

// Reads until the first bytes tell the protocol, however TCP split them, within the handshake's
// deadline. NeedMore when the client went quiet or away before that.
boost::asio::awaitable<sps::ClientProtocol> detectClientProtocol(BufferedConn& conn) {
  for (;;) {
    const sps::ClientProtocol protocol = sps::detectProtocol(conn.buffered());
    if (protocol != sps::ClientProtocol::NeedMore) co_return protocol;
    const auto ec = co_await conn.readMore();
    if (ec) co_return protocol;
  }
}

}  // namespace

boost::asio::awaitable<void> handleHTTPProxy(boost::asio::ip::tcp::socket socket, int port, ProxyContext& context,
                                             CallerAdmission::Ticket ticket, IoPool::Occupancy occupancy) {
  (void)ticket;
  BufferedConn conn(std::move(socket));
  conn.holdPlace(std::move(occupancy));
  // From the first byte to the whole request: one deadline, not one per read.
  conn.startDeadline(context.settings.handshakeDeadline);
  const auto protocol = co_await detectClientProtocol(conn);
  switch (protocol) {
    case sps::ClientProtocol::Socks5:
      co_await handleSocks5(conn, port, context);
      break;
    case sps::ClientProtocol::Http:
      co_await handleHttp(conn, port, context);
      break;
    case sps::ClientProtocol::NeedMore:
      // Quiet or gone before its first bytes decided anything: nothing to tell it.
      if (conn.Buffered() == 0) {
        conn.CloseConn();
        break;
      }
      [[fallthrough]];
    case sps::ClientProtocol::Unsupported:
      co_await conn.RefuseConn("Unsupported protocol", context.settings.handshakeDeadline);
      break;
  }
}

}  // namespace engine
