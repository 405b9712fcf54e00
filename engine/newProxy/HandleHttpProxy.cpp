#include "newProxy/HandleHttpProxy.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include "utils/Protocol.h"

namespace engine {

namespace {

void enableKeepAlive(boost::asio::ip::tcp::socket& socket, std::chrono::seconds period) {
  boost::system::error_code ignored;
  socket.set_option(boost::asio::socket_base::keep_alive(true), ignored);
  const int seconds = static_cast<int>(period.count());
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof seconds);
}

}  // namespace

boost::asio::awaitable<void> handleHTTPProxy(boost::asio::ip::tcp::socket socket, int port, ProxyContext& context,
                                             ConnectionLimit::Slot slot) {
  (void)slot;  // held for the life of the connection
  enableKeepAlive(socket, context.settings.keepAlivePeriod);
  BufferedConn conn(std::move(socket));
  const auto ec = co_await conn.readMore(context.settings.handshakeDeadline);
  if (ec && conn.Buffered() == 0) {
    // Nothing arrived: there is no one to tell.
    conn.CloseConn();
    co_return;
  }
  const std::string_view firstChunk = conn.buffered().substr(0, sps::kFirstChunkLimit);
  switch (sps::detectProtocol(firstChunk)) {
    case sps::ClientProtocol::Socks5:
      co_await handleSocks5(conn, port, context);
      break;
    case sps::ClientProtocol::Http:
      co_await handleHttp(conn, port, context);
      break;
    case sps::ClientProtocol::Unsupported:
      co_await conn.RefuseConn("Unsupported protocol", context.settings.handshakeDeadline);
      break;
  }
}

}  // namespace engine
