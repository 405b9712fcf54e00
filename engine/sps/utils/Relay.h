#pragma once
// Two-way copy between two TCP sockets. One reusable buffer per direction, made when data
// first flows in that direction (an idle relay holds none), no allocation per read. A FIN on
// one side becomes a shutdown of the other side's write, so data sent before a half-close is
// never lost; after both directions end, or once the other direction has been silent for the
// linger after the first end, both sockets close. A read or write fault on either side ends
// both directions.
// Both sockets and the calling coroutine must share one executor that runs one handler at a time
// (an io_context run by one thread, or a strand): the two directions share the relay's state.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <string_view>

namespace engine::sps {

inline constexpr std::size_t kRelayBufferSize = 64 * 1024;
inline constexpr std::chrono::seconds kHalfCloseLinger{60};

struct RelayCounts {
  std::uint64_t clientToUpstream = 0;
  std::uint64_t upstreamToClient = 0;
};

// pendingToUpstream: bytes already read from the client (buffered after its handshake) that
// go upstream before anything else.
boost::asio::awaitable<RelayCounts> relay(boost::asio::ip::tcp::socket& client,
                                          boost::asio::ip::tcp::socket& upstream,
                                          std::string_view pendingToUpstream = {},
                                          std::chrono::steady_clock::duration linger = kHalfCloseLinger);

}  // namespace engine::sps
