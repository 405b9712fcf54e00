#pragma once
// I/O on a TCP socket without a wait, the way handshake messages and relayed bursts come and go:
// mostly the socket takes them, or already holds them, at once, and then no operation is queued,
// no deadline is armed and no handler is posted. Only a full socket, or one that holds nothing
// yet, makes the caller wait.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace engine::sps {

// Sends what the socket takes now; the count sent, and an error other than a full socket.
struct SentNow {
  std::size_t sent = 0;
  boost::system::error_code error;
};
SentNow sendNow(boost::asio::ip::tcp::socket& socket, std::string_view bytes);

// Reads what the socket holds now into buffer; the count read, 0 with eof at the peer's FIN, or
// 0 without an error when nothing is there yet.
struct ReadNow {
  std::size_t got = 0;
  boost::system::error_code error;
};
ReadNow receiveNow(boost::asio::ip::tcp::socket& socket, char* buffer, std::size_t size);

// Sends all of bytes, waiting for room whenever the socket is full. count grows with each part
// that goes out, and progressed (when given) is told of it.
boost::asio::awaitable<boost::system::error_code> sendAll(boost::asio::ip::tcp::socket& socket, std::string_view bytes,
                                                          std::uint64_t& count,
                                                          const std::function<void()>& progressed = {});

}  // namespace engine::sps
