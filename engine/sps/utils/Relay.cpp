#include "utils/Relay.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace engine::sps {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
constexpr auto kNoThrow = asio::as_tuple(asio::use_awaitable);

struct RelayState {
  tcp::socket& client;
  tcp::socket& upstream;
  asio::steady_timer lingerTimer;
  std::chrono::steady_clock::duration linger;
  int directionsEnded = 0;
  // The last read or write progress in either direction: the linger measures silence from it.
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();

  void noteActivity() { lastActivity = std::chrono::steady_clock::now(); }

  void closeBoth() {
    boost::system::error_code ignored;
    client.close(ignored);
    upstream.close(ignored);
  }
};

// What ended one direction: the source's orderly FIN, or a fault on either socket.
enum class DirectionEnd { SourceFinished, Fault };

// What the source holds now: bytes, a FIN, an error or nothing yet.
enum class Peek { Bytes, Finished, Nothing, Fault };

// The readiness edge of anything that arrived before the relay is gone, so this asks the socket
// rather than waiting first. An error is reported here once (the socket forgets it), so the
// caller must act on it.
Peek peekSource(tcp::socket& from) {
  char byte = 0;
  const ssize_t peeked = ::recv(from.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (peeked > 0) return Peek::Bytes;
  if (peeked == 0) return Peek::Finished;
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Peek::Nothing;
  return Peek::Fault;
}

// Waits until the source holds something; nullopt when it only ended (FIN) or failed.
asio::awaitable<std::optional<DirectionEnd>> awaitSourceBytes(tcp::socket& from) {
  for (;;) {
    const Peek peek = peekSource(from);
    if (peek == Peek::Bytes) co_return std::nullopt;
    if (peek == Peek::Finished) co_return DirectionEnd::SourceFinished;
    if (peek == Peek::Fault) co_return DirectionEnd::Fault;
    auto [waitError] = co_await from.async_wait(tcp::socket::wait_read, kNoThrow);
    if (waitError) co_return DirectionEnd::Fault;
  }
}

// Writes all of bytes, noting each step of progress (a slow reader is not a silent one).
asio::awaitable<boost::system::error_code> writeAll(RelayState& state, tcp::socket& to, const char* bytes,
                                                    std::size_t size, std::uint64_t& count) {
  while (size > 0) {
    auto [writeError, written] = co_await to.async_write_some(asio::buffer(bytes, size), kNoThrow);
    count += written;
    bytes += written;
    size -= written;
    if (writeError) co_return writeError;
    state.noteActivity();
  }
  co_return boost::system::error_code();
}

// The buffered copy for one direction. Its buffer is made when the first bytes are there, so an
// idle connection holds none; then it is reused for every read.
asio::awaitable<DirectionEnd> copyUntilEnd(RelayState& state, tcp::socket& from, tcp::socket& to,
                                           std::uint64_t& count) {
  std::unique_ptr<char[]> buffer;
  for (;;) {
    if (!buffer) {
      const auto ended = co_await awaitSourceBytes(from);
      if (ended) co_return *ended;
      buffer = std::make_unique_for_overwrite<char[]>(kRelayBufferSize);
    }
    auto [readError, got] = co_await from.async_read_some(asio::buffer(buffer.get(), kRelayBufferSize), kNoThrow);
    if (got > 0) {
      state.noteActivity();
      const auto writeError = co_await writeAll(state, to, buffer.get(), got, count);
      if (writeError) co_return DirectionEnd::Fault;
    }
    if (readError == asio::error::eof) co_return DirectionEnd::SourceFinished;
    if (readError) co_return DirectionEnd::Fault;
  }
}

// After the first direction ended: waits while the other still moves bytes, and closes both
// once it has been silent for the linger. Cancelled when the other direction ends too.
asio::awaitable<void> lingerWhileSilent(RelayState& state) {
  for (;;) {
    state.lingerTimer.expires_at(state.lastActivity + state.linger);
    auto [waitError] = co_await state.lingerTimer.async_wait(kNoThrow);
    if (waitError) co_return;
    if (std::chrono::steady_clock::now() - state.lastActivity >= state.linger) {
      state.closeBoth();
      co_return;
    }
  }
}

// One direction of the relay. A FIN is passed on as a shutdown of the destination's send side so
// the peer still reads everything sent before it; the first direction to end starts the linger,
// the second ends it. A fault ends the whole relay at once.
asio::awaitable<void> runDirection(RelayState& state, tcp::socket& from, tcp::socket& to, std::uint64_t& count) {
  const DirectionEnd end = co_await copyUntilEnd(state, from, to, count);
  ++state.directionsEnded;
  if (end == DirectionEnd::Fault) {
    state.closeBoth();
    state.lingerTimer.cancel();
    co_return;
  }
  boost::system::error_code ignored;
  to.shutdown(tcp::socket::shutdown_send, ignored);
  if (state.directionsEnded == 2) {
    state.lingerTimer.cancel();
    co_return;
  }
  state.noteActivity();
  co_await lingerWhileSilent(state);
}

}  // namespace

asio::awaitable<RelayCounts> relay(tcp::socket& client, tcp::socket& upstream, std::string_view pendingToUpstream,
                                   std::chrono::steady_clock::duration linger) {
  using namespace asio::experimental::awaitable_operators;
  RelayCounts counts;
  const auto executor = co_await asio::this_coro::executor;
  RelayState state{client, upstream, asio::steady_timer(executor), linger};
  if (!pendingToUpstream.empty()) {
    auto [writeError, written] = co_await asio::async_write(upstream, asio::buffer(pendingToUpstream), kNoThrow);
    counts.clientToUpstream += written;
    if (writeError) {
      state.closeBoth();
      co_return counts;
    }
  }
  co_await (runDirection(state, client, upstream, counts.clientToUpstream) &&
            runDirection(state, upstream, client, counts.upstreamToClient));
  state.closeBoth();
  co_return counts;
}

}  // namespace engine::sps
