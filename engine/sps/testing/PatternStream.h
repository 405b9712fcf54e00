#pragma once
// A long byte stream whose every position is known, so a reader can check content and order
// chunk by chunk without keeping what it received.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace engine::sps::testing {

class PatternStream {
 public:
  // The period is prime and longer than any read, so a shifted or repeated chunk never matches.
  static constexpr std::size_t kPeriod = 131071;

  PatternStream() : pattern_(2 * kPeriod, '\0') {
    std::mt19937 generator(7);
    for (std::size_t i = 0; i < kPeriod; ++i) pattern_[i] = static_cast<char>(generator());
    std::memcpy(pattern_.data() + kPeriod, pattern_.data(), kPeriod);
  }

  // Writes total bytes of the stream, then shuts down the send side; returns the bytes written.
  boost::asio::awaitable<std::uint64_t> send(boost::asio::ip::tcp::socket& socket, std::uint64_t total) const {
    std::uint64_t sent = 0;
    while (sent < total) {
      const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(64 * 1024, total - sent));
      auto [ec, written] = co_await boost::asio::async_write(
          socket, boost::asio::buffer(pattern_.data() + sent % kPeriod, length),
          boost::asio::as_tuple(boost::asio::use_awaitable));
      sent += written;
      if (ec) co_return sent;
    }
    boost::system::error_code ignored;
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    co_return sent;
  }

  struct Received {
    std::uint64_t bytes = 0;
    bool intact = true;
  };
  // Reads to the end of the stream and checks every byte against its position.
  boost::asio::awaitable<Received> receive(boost::asio::ip::tcp::socket& socket) const {
    Received received;
    std::string chunk(64 * 1024, '\0');
    for (;;) {
      auto [ec, got] = co_await socket.async_read_some(boost::asio::buffer(chunk),
                                                       boost::asio::as_tuple(boost::asio::use_awaitable));
      if (got > 0 && std::memcmp(chunk.data(), pattern_.data() + received.bytes % kPeriod, got) != 0) {
        received.intact = false;
      }
      received.bytes += got;
      if (ec) co_return received;
    }
  }

 private:
  std::string pattern_;
};

}  // namespace engine::sps::testing
