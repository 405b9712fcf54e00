#pragma once
// Loopback sockets for tests: listeners on a free port, connected pairs, whole-stream reads.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <string>
#include <utility>

namespace engine::sps::testing {

inline boost::asio::ip::tcp::acceptor loopbackListener(boost::asio::io_context& io) {
  using boost::asio::ip::tcp;
  return tcp::acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
}

inline std::string addressOf(const boost::asio::ip::tcp::acceptor& acceptor) {
  return "127.0.0.1:" + std::to_string(acceptor.local_endpoint().port());
}

// A port that nothing listens on right now (bound once, then released).
inline std::uint16_t unusedLoopbackPort() {
  boost::asio::io_context io;
  return loopbackListener(io).local_endpoint().port();
}

// Both ends of one loopback TCP connection: first the connecting side, then the accepted side.
inline std::pair<boost::asio::ip::tcp::socket, boost::asio::ip::tcp::socket> connectedPair(boost::asio::io_context& io) {
  auto listener = loopbackListener(io);
  boost::asio::ip::tcp::socket connecting(io);
  connecting.connect(listener.local_endpoint());
  auto accepted = listener.accept();
  return {std::move(connecting), std::move(accepted)};
}

// Reads until the peer's FIN (or a fault) and returns what came.
inline boost::asio::awaitable<std::string> readToEnd(boost::asio::ip::tcp::socket& socket) {
  std::string received;
  char chunk[16 * 1024];
  for (;;) {
    auto [ec, got] = co_await socket.async_read_some(boost::asio::buffer(chunk),
                                                     boost::asio::as_tuple(boost::asio::use_awaitable));
    received.append(chunk, got);
    if (ec) co_return received;
  }
}

}  // namespace engine::sps::testing
