#include "utils/Relay.h"

#include "utils/RelayPipe.h"
#include "utils/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace engine::sps {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

struct RelayState {
  tcp::socket& client;
  tcp::socket& upstream;
  asio::steady_timer lingerTimer;
  RelayOptions options;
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

// The buffered copy for one direction, from the moment the source holds bytes. Its buffer is
// made then, so an idle connection holds none; then it is reused for every read.
asio::awaitable<DirectionEnd> copyThroughBuffer(RelayState& state, tcp::socket& from, tcp::socket& to,
                                                std::uint64_t& count) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kRelayBufferSize);
  for (;;) {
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

// How a splice step went: on, the source's end, a fault, or the system will not splice these
// sockets (nothing is left in the pipe then: the buffer carries on from there).
enum class SpliceStep { Going, Finished, Fault, Refused };

bool spliceRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Hands the bytes still in the pipe on through the buffer, once the destination refused splice.
asio::awaitable<SpliceStep> sendPipeThroughBuffer(RelayState& state, const RelayPipe& pipe, std::size_t held,
                                                  tcp::socket& to, std::uint64_t& count) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kRelayBufferSize);
  while (held > 0) {
    const ssize_t got = ::read(pipe.readEnd(), buffer.get(), std::min(held, kRelayBufferSize));
    if (got <= 0) co_return SpliceStep::Fault;
    held -= static_cast<std::size_t>(got);
    const auto writeError = co_await writeAll(state, to, buffer.get(), static_cast<std::size_t>(got), count);
    if (writeError) co_return SpliceStep::Fault;
  }
  co_return SpliceStep::Refused;
}

// Moves the held bytes from the pipe to the destination, waiting while its send side is full.
asio::awaitable<SpliceStep> drainPipe(RelayState& state, const RelayPipe& pipe, std::size_t held, tcp::socket& to,
                                      std::uint64_t& count) {
  while (held > 0) {
    const ssize_t moved =
        ::splice(pipe.readEnd(), nullptr, to.native_handle(), nullptr, held, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (moved > 0) {
      held -= static_cast<std::size_t>(moved);
      count += static_cast<std::uint64_t>(moved);
      state.noteActivity();
      continue;
    }
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0 && errno == EAGAIN) {
      auto [waitError] = co_await to.async_wait(tcp::socket::wait_write, kNoThrow);
      if (waitError) co_return SpliceStep::Fault;
      continue;
    }
    if (moved < 0 && spliceRefused(errno)) co_return co_await sendPipeThroughBuffer(state, pipe, held, to, count);
    co_return SpliceStep::Fault;
  }
  co_return SpliceStep::Going;
}

// One step: what the source holds into the pipe, then all of it out to the destination.
asio::awaitable<SpliceStep> spliceOnce(RelayState& state, const RelayPipe& pipe, tcp::socket& from, tcp::socket& to,
                                       std::uint64_t& count) {
  for (;;) {
    const ssize_t got = ::splice(from.native_handle(), nullptr, pipe.writeEnd(), nullptr, kRelayPipeSize,
                                 SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (got > 0) {
      state.noteActivity();
      co_return co_await drainPipe(state, pipe, static_cast<std::size_t>(got), to, count);
    }
    if (got == 0) co_return SpliceStep::Finished;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) co_return spliceRefused(errno) ? SpliceStep::Refused : SpliceStep::Fault;
    auto [waitError] = co_await from.async_wait(tcp::socket::wait_read, kNoThrow);
    if (waitError) co_return SpliceStep::Fault;
  }
}

// The spliced copy for one direction; nullopt when the system refused splice for these sockets
// before the end, with every byte read so far passed on.
asio::awaitable<std::optional<DirectionEnd>> spliceUntilEnd(RelayState& state, const RelayPipe& pipe,
                                                            tcp::socket& from, tcp::socket& to, std::uint64_t& count) {
  // splice(2) only keeps from blocking the thread on descriptors that do not block.
  boost::system::error_code ec;
  from.native_non_blocking(true, ec);
  if (!ec) to.native_non_blocking(true, ec);
  if (ec) co_return DirectionEnd::Fault;
  for (;;) {
    const SpliceStep step = co_await spliceOnce(state, pipe, from, to, count);
    if (step == SpliceStep::Finished) co_return DirectionEnd::SourceFinished;
    if (step == SpliceStep::Fault) co_return DirectionEnd::Fault;
    if (step == SpliceStep::Refused) co_return std::nullopt;
  }
}

// One direction's copy: nothing is made until the source holds bytes; then a pipe when the
// relay splices and one is admitted, else (or once splice is refused) the buffer.
asio::awaitable<DirectionEnd> copyUntilEnd(RelayState& state, tcp::socket& from, tcp::socket& to,
                                           std::uint64_t& count) {
  const auto ended = co_await awaitSourceBytes(from);
  if (ended) co_return *ended;
  if (state.options.copy == RelayCopy::Splice) {
    if (const auto pipe = RelayPipe::open(state.options.admitPipe)) {
      const auto spliced = co_await spliceUntilEnd(state, *pipe, from, to, count);
      if (spliced) co_return *spliced;
    }
  }
  co_return co_await copyThroughBuffer(state, from, to, count);
}

// After the first direction ended: waits while the other still moves bytes, and closes both
// once it has been silent for the linger. Cancelled when the other direction ends too.
asio::awaitable<void> lingerWhileSilent(RelayState& state) {
  for (;;) {
    state.lingerTimer.expires_at(state.lastActivity + state.options.linger);
    auto [waitError] = co_await state.lingerTimer.async_wait(kNoThrow);
    if (waitError) co_return;
    if (std::chrono::steady_clock::now() - state.lastActivity >= state.options.linger) {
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
                                   RelayOptions options) {
  using namespace asio::experimental::awaitable_operators;
  RelayCounts counts;
  const auto executor = co_await asio::this_coro::executor;
  RelayState state{client, upstream, asio::steady_timer(executor), std::move(options)};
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
