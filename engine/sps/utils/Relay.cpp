#include "utils/Relay.h"

#include "utils/RelayPipe.h"
#include "utils/AwaitTuple.h"
#include "utils/CoarseTimers.h"
#include "utils/ImmediateIo.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_awaitable.hpp>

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
  RelayOptions options;
  CoarseTimers& timers;
  std::optional<CoarseTimers::Handle> linger;  // armed after the first direction ended
  int directionsEnded = 0;
  // The last read or write progress in either direction: the linger measures silence from it.
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();

  RelayState(tcp::socket& c, tcp::socket& u, RelayOptions o)
      : client(c), upstream(u), options(std::move(o)), timers(CoarseTimers::of(c.get_executor())) {}
  ~RelayState() { endLinger(); }
  RelayState(const RelayState&) = delete;
  RelayState& operator=(const RelayState&) = delete;

  void noteActivity() { lastActivity = std::chrono::steady_clock::now(); }

  void closeBoth() {
    boost::system::error_code ignored;
    client.close(ignored);
    upstream.close(ignored);
  }

  // Closes both once the other direction has been silent for the linger; until then looks again
  // when the linger after its last progress is up.
  void lingerWhileSilent() {
    linger = timers.arm(client.get_executor(), lastActivity + options.linger, [this] {
      linger.reset();
      if (std::chrono::steady_clock::now() - lastActivity >= options.linger) closeBoth();
      else lingerWhileSilent();
    });
  }
  void endLinger() {
    if (linger) timers.drop(*linger);
    linger.reset();
  }
};

// What ended one direction: the source's orderly FIN, or a fault on either socket.
enum class DirectionEnd { SourceFinished, Fault };

// Waits until the source holds something, without a buffer of its own: a peek of one byte, tried
// at once and else when the socket turns readable (a wait that re-arms the poller each time would
// cost a call more and wake the thread for the other side's writability too). nullopt when
// bytes are there.
asio::awaitable<std::optional<DirectionEnd>> awaitSourceBytes(tcp::socket& from) {
  char byte = 0;
  auto [error, peeked] = co_await from.async_receive(asio::buffer(&byte, 1), tcp::socket::message_peek, kNoThrow);
  if (peeked > 0) co_return std::nullopt;
  if (error == asio::error::eof) co_return DirectionEnd::SourceFinished;
  co_return DirectionEnd::Fault;
}

// Writes all of bytes, noting each step of progress (a slow reader is not a silent one).
asio::awaitable<boost::system::error_code> writeAll(RelayState& state, tcp::socket& to, const char* bytes,
                                                    std::size_t size, std::uint64_t& count) {
  co_return co_await sendAll(to, std::string_view(bytes, size), count, [&state] { state.noteActivity(); });
}

// The buffered copy of a direction that carries a transfer, to its end: one buffer, reused for
// every read.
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

// How a burst of bytes went: the source is quiet again, it ended, a read filled the buffer
// (a transfer rather than an exchange: every byte so far is passed on), or a fault.
enum class Burst { Quiet, Finished, Filled, Fault };

// Passes on what the source holds now, read without waiting into a buffer made for the read and
// given back with it: an exchange of small messages makes no pipe and keeps no buffer idle.
asio::awaitable<Burst> copyBurst(RelayState& state, tcp::socket& from, tcp::socket& to, std::uint64_t& count) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kRelayBufferSize);
  for (;;) {
    const ssize_t got = ::recv(from.native_handle(), buffer.get(), kRelayBufferSize, MSG_DONTWAIT);
    if (got == 0) co_return Burst::Finished;
    if (got < 0) {
      if (errno == EINTR) continue;
      co_return errno == EAGAIN || errno == EWOULDBLOCK ? Burst::Quiet : Burst::Fault;
    }
    state.noteActivity();
    const auto writeError = co_await writeAll(state, to, buffer.get(), static_cast<std::size_t>(got), count);
    if (writeError) co_return Burst::Fault;
    if (static_cast<std::size_t>(got) == kRelayBufferSize) co_return Burst::Filled;
    // A short read mostly took all there was; the wait for more sees whatever came since.
    co_return Burst::Quiet;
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

// One direction's copy: nothing is held while the source is quiet, each burst goes through a
// buffer of its own, and once a read fills the buffer the direction carries a transfer: it keeps
// a buffer from then on, or moves to a pipe when the relay splices and one is admitted.
asio::awaitable<DirectionEnd> copyUntilEnd(RelayState& state, tcp::socket& from, tcp::socket& to,
                                           std::uint64_t& count) {
  for (;;) {
    const auto ended = co_await awaitSourceBytes(from);
    if (ended) co_return *ended;
    const Burst burst = co_await copyBurst(state, from, to, count);
    if (burst == Burst::Finished) co_return DirectionEnd::SourceFinished;
    if (burst == Burst::Fault) co_return DirectionEnd::Fault;
    if (burst == Burst::Filled) break;
  }
  if (state.options.copy == RelayCopy::Splice) {
    if (const auto pipe = RelayPipe::open(state.options.admitPipe)) {
      const auto spliced = co_await spliceUntilEnd(state, *pipe, from, to, count);
      if (spliced) co_return *spliced;
    }
  }
  co_return co_await copyThroughBuffer(state, from, to, count);
}

// One direction of the relay. A FIN is passed on as a shutdown of the destination's send side so
// the peer still reads everything sent before it; the first direction to end arms the linger,
// the second drops it. A fault ends the whole relay at once.
asio::awaitable<void> runDirection(RelayState& state, tcp::socket& from, tcp::socket& to, std::uint64_t& count) {
  const DirectionEnd end = co_await copyUntilEnd(state, from, to, count);
  ++state.directionsEnded;
  if (end == DirectionEnd::SourceFinished && &from == &state.client && state.options.clientFinished) {
    state.options.clientFinished();
  }
  if (end == DirectionEnd::Fault) {
    state.closeBoth();
    state.endLinger();
    co_return;
  }
  // Both ended: the close that follows says the FIN, with nothing left unread to turn it into a
  // reset.
  if (state.directionsEnded == 2) {
    state.endLinger();
    co_return;
  }
  boost::system::error_code ignored;
  to.shutdown(tcp::socket::shutdown_send, ignored);
  state.noteActivity();
  state.lingerWhileSilent();
}

}  // namespace

asio::awaitable<RelayCounts> relay(tcp::socket& client, tcp::socket& upstream, std::string_view pendingToUpstream,
                                   RelayOptions options) {
  using namespace asio::experimental::awaitable_operators;
  RelayCounts counts;
  RelayState state(client, upstream, std::move(options));
  if (!pendingToUpstream.empty()) {
    const auto writeError =
        co_await writeAll(state, upstream, pendingToUpstream.data(), pendingToUpstream.size(), counts.clientToUpstream);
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
