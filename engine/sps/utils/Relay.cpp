#include "utils/Relay.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <memory>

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

  void closeBoth() {
    boost::system::error_code ignored;
    client.close(ignored);
    upstream.close(ignored);
  }
};

// What ended one direction: the source's orderly FIN, or a fault on either socket.
enum class DirectionEnd { SourceFinished, Fault };

asio::awaitable<DirectionEnd> copyUntilEnd(tcp::socket& from, tcp::socket& to, char* buffer, std::uint64_t& count) {
  for (;;) {
    auto [readError, got] = co_await from.async_read_some(asio::buffer(buffer, kRelayBufferSize), kNoThrow);
    if (got > 0) {
      auto [writeError, written] = co_await asio::async_write(to, asio::buffer(buffer, got), kNoThrow);
      count += written;
      if (writeError) co_return DirectionEnd::Fault;
    }
    if (readError == asio::error::eof) co_return DirectionEnd::SourceFinished;
    if (readError) co_return DirectionEnd::Fault;
  }
}

// One direction of the relay. A FIN is passed on as a shutdown of the destination's send side so
// the peer still reads everything sent before it; the first direction to end starts the linger,
// the second ends it. A fault ends the whole relay at once.
asio::awaitable<void> runDirection(RelayState& state, tcp::socket& from, tcp::socket& to, char* buffer,
                                   std::uint64_t& count) {
  const auto end = co_await copyUntilEnd(from, to, buffer, count);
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
  state.lingerTimer.expires_after(state.linger);
  auto [waitError] = co_await state.lingerTimer.async_wait(kNoThrow);
  if (!waitError) state.closeBoth();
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
  // Both buffers in one allocation, made once per relay and reused for every read.
  auto buffers = std::make_unique_for_overwrite<char[]>(2 * kRelayBufferSize);
  co_await (runDirection(state, client, upstream, buffers.get(), counts.clientToUpstream) &&
            runDirection(state, upstream, client, buffers.get() + kRelayBufferSize, counts.upstreamToClient));
  state.closeBoth();
  co_return counts;
}

}  // namespace engine::sps
