#pragma once
// Two-way copy between two TCP sockets. A quiet direction holds no buffer and no pipe; small
// exchanges pass through a buffer made for each burst and given back when the source has nothing
// more, and a direction that carries a transfer (a read fills the buffer) keeps a buffer or moves
// to a pipe (splice), with no allocation per read from then on. A FIN on one side becomes a
// shutdown of the other side's write, so data sent before a half-close is never lost; after both directions end, or once the other direction has been silent for the
// linger after the first end, both sockets close. A read or write fault on either side ends
// both directions.
// Both sockets and the calling coroutine must share one executor that runs one handler at a time
// (an io_context run by one thread, or a strand): the two directions share the relay's state.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace engine::sps {

inline constexpr std::size_t kRelayBufferSize = 64 * 1024;
// What a direction's pipe is asked to hold; the system may give less. Measured at one stream from
// 64 KiB to 1 MiB: a larger pipe takes fewer system calls per MiB but waits for data more often
// (more context switches), at the same CPU per MiB from 256 KiB up; and each pipe counts its
// capacity against the user's pipe pages, past which new pipes get two pages (bench/README.md).
inline constexpr int kRelayPipeSize = 256 * 1024;
inline constexpr std::chrono::seconds kHalfCloseLinger{60};

struct RelayCounts {
  std::uint64_t clientToUpstream = 0;
  std::uint64_t upstreamToClient = 0;
};

// Splice: a direction that carries data moves it socket -> pipe -> socket with splice(2), so the
// bytes never pass through user space; it copies through the buffer instead when it gets no
// pipe or the system refuses splice for its sockets. Buffered: always the buffer.
enum class RelayCopy { Buffered, Splice };

// Held while a pipe lives; whoever admitted it counts it until then.
using PipeLease = std::shared_ptr<void>;
// Asked before a direction keeps the pipe it made, with the higher of its two descriptors:
// a lease, or null to copy through the buffer instead.
using PipeAdmission = std::function<PipeLease(int descriptor)>;

struct RelayOptions {
  std::chrono::steady_clock::duration linger = kHalfCloseLinger;
  RelayCopy copy = RelayCopy::Splice;
  PipeAdmission admitPipe;  // empty: every pipe is kept
  // Told once when the client has ended its side by a FIN (the relay then only carries what the
  // upstream still sends).
  std::function<void()> clientFinished;
};

// pendingToUpstream: bytes already read from the client (buffered after its handshake) that
// go upstream before anything else.
boost::asio::awaitable<RelayCounts> relay(boost::asio::ip::tcp::socket& client,
                                          boost::asio::ip::tcp::socket& upstream,
                                          std::string_view pendingToUpstream = {}, RelayOptions options = {});

}  // namespace engine::sps
