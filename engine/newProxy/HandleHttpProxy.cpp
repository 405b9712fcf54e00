#include "newProxy/HandleHttpProxy.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include "newProxy/EarlyUpstream.h"
#include "utils/Protocol.h"

namespace engine {

namespace {

// Keep-alive finds a client gone without a word; no delay lets a small write (an answer's
// second part, a prompt) go out without waiting for the client's delayed acknowledgement.
void prepareClientSocket(boost::asio::ip::tcp::socket& socket, std::chrono::seconds period) {
  boost::system::error_code ignored;
  socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
  socket.set_option(boost::asio::socket_base::keep_alive(true), ignored);
  const int seconds = static_cast<int>(period.count());
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
  ::setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof seconds);
}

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
                                             CallerAdmission::Ticket ticket) {
  (void)ticket;  // held for the life of the connection
  prepareClientSocket(socket, context.settings.keepAlivePeriod);
  // Dialled and logged in while the client greets; closed unused if the client goes first.
  std::unique_ptr<EarlyUpstream> early = startEarlyUpstream(socket.get_executor(), port, context.state);
  BufferedConn conn(std::move(socket));
  // From the first byte to the whole request: one deadline, not one per read.
  conn.startDeadline(context.settings.handshakeDeadline);
  const auto protocol = co_await detectClientProtocol(conn);
  switch (protocol) {
    case sps::ClientProtocol::Socks5:
      co_await handleSocks5(conn, port, context, early);
      break;
    case sps::ClientProtocol::Http:
      co_await handleHttp(conn, port, context, early);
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
