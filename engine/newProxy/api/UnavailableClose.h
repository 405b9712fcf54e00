#pragma once
// How a caller whose connection must go before its call is served is told so: 503 with
// Retry-After, then a close the caller can read. A socket closed with bytes of the caller's
// still unread (its request, or more it pipelined) resets the connection, and the reset can
// overtake the 503 and cost the caller its reply. So the write side is shut first, and what the
// caller still sends is read and dropped for a moment before the close, as web servers do:
// bounded in time and bytes, and in how many connections linger at once, so that a flood that
// never stops sending holds no more of the engine's descriptors than that.
#include "ApiServer.h"

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <atomic>
#include <cstddef>

namespace engine::api {

class UnavailableClose {
 public:
  explicit UnavailableClose(LingerLimits limits) : limits_(limits) {}

  // Writes the 503 when the socket takes those bytes at once (a caller that reads nothing
  // cannot hold the engine; one that reads has room for them), then closes as above.
  boost::asio::awaitable<void> tell(boost::beast::tcp_stream& stream);

 private:
  class Place;
  boost::asio::awaitable<void> drain(boost::beast::tcp_stream& stream) const;

  const LingerLimits limits_;
  std::atomic<std::size_t> lingering_{0};
};

}  // namespace engine::api
