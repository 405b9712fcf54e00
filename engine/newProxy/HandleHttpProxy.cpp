#include "newProxy/HandleHttpProxy.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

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

// Reads until the first bytes tell the protocol, however TCP split them, all within the
// first-bytes deadline. NeedMore when the client went quiet or away before that.
boost::asio::awaitable<sps::ClientProtocol> detectClientProtocol(BufferedConn& conn,
                                                                 std::chrono::steady_clock::duration deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const sps::ClientProtocol protocol = sps::detectProtocol(conn.buffered());
    if (protocol != sps::ClientProtocol::NeedMore) co_return protocol;
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) co_return protocol;
    const auto ec = co_await conn.readMore(left);
    if (ec) co_return protocol;
  }
}

}  // namespace

boost::asio::awaitable<void> handleHTTPProxy(boost::asio::ip::tcp::socket socket, int port, ProxyContext& context,
                                             CallerAdmission::Ticket ticket) {
  (void)ticket;  // held for the life of the connection
  prepareClientSocket(socket, context.settings.keepAlivePeriod);
  BufferedConn conn(std::move(socket));
  const auto protocol = co_await detectClientProtocol(conn, context.settings.handshakeDeadline);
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
