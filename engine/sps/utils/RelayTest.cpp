/*
 * Runs the relay between two loopback connections while the test plays the client and the server
 * at the outer ends. Each test queues the relay and its peers as coroutines on one io_context,
 * calls run, which returns once no work is left, and only then reads the futures. Calling get
 * before run would block forever, since the same thread has to drive the context. The
 * parameterised tests check bytes, half-closes, the linger and resets for both ways of copying;
 * the RelayPipes tests count through an admission callback when a pipe is asked for.
 */
#include "utils/Relay.h"

#include "testing/Loopback.h"
#include "testing/PatternStream.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

namespace engine::sps {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using testing::PatternStream;

constexpr std::uint64_t kMiB = 1024 * 1024;

// Every behaviour holds for both ways of moving the bytes.
class Relay : public ::testing::TestWithParam<RelayCopy> {};

// clientPeer <-> client [relay] upstream <-> upstreamPeer, all on one loopback io_context.
struct RelayRig {
  explicit RelayRig(RelayCopy copy, PipeAdmission admitPipe = {}) {
    options.copy = copy;
    options.admitPipe = std::move(admitPipe);
  }

  RelayOptions options;
  // Declared before the socket pairs, which are built on it and must be destroyed before it.
  asio::io_context io;
  std::pair<tcp::socket, tcp::socket> clientSide = testing::connectedPair(io);
  std::pair<tcp::socket, tcp::socket> upstreamSide = testing::connectedPair(io);
  tcp::socket& clientPeer = clientSide.first;
  tcp::socket& client = clientSide.second;
  tcp::socket& upstream = upstreamSide.first;
  tcp::socket& upstreamPeer = upstreamSide.second;

  // The default linger of an hour keeps it from ending a test that is not about it. pending is
  // only a view, so its bytes must live until the relay has written them; the tests pass literals.
  std::future<RelayCounts> startRelay(std::string_view pending = {},
                                      std::chrono::steady_clock::duration linger = std::chrono::hours(1)) {
    // The relay gets a copy, so a callback such as clientFinished must be set in options before
    // this call.
    RelayOptions withLinger = options;
    withLinger.linger = linger;
    return asio::co_spawn(io, relay(client, upstream, pending, withLinger), asio::use_future);
  }
  template <typename T>
  std::future<T> spawn(asio::awaitable<T> task) {
    // An exception thrown in the task is kept in the future and rethrown by get.
    return asio::co_spawn(io, std::move(task), asio::use_future);
  }
};

// Streams total bytes each way through the rig's relay and checks both arrive whole and in order.
void expectBothWaysIntact(RelayRig& rig, std::uint64_t total) {
  const PatternStream stream;
  auto counts = rig.startRelay();
  // Senders and receivers have to run side by side: socket buffers are bounded, so a sender whose
  // bytes nobody reads would stall, and the relay direction behind it too.
  auto upload = rig.spawn(stream.send(rig.clientPeer, total));
  auto download = rig.spawn(stream.send(rig.upstreamPeer, total));
  auto atUpstream = rig.spawn(stream.receive(rig.upstreamPeer));
  auto atClient = rig.spawn(stream.receive(rig.clientPeer));
  rig.io.run();

  EXPECT_EQ(upload.get(), total);
  EXPECT_EQ(download.get(), total);
  const auto upstreamGot = atUpstream.get();
  const auto clientGot = atClient.get();
  EXPECT_EQ(upstreamGot.bytes, total);
  EXPECT_TRUE(upstreamGot.intact);
  EXPECT_EQ(clientGot.bytes, total);
  EXPECT_TRUE(clientGot.intact);
  const auto relayed = counts.get();
  // The counts include the bytes passed on in bursts before a direction moved to its pipe or its
  // lasting buffer, so they must equal the full total.
  EXPECT_EQ(relayed.clientToUpstream, total);
  EXPECT_EQ(relayed.upstreamToClient, total);
}

TEST_P(Relay, CarriesLargeStreamsBothWaysIntact) {
  RelayRig rig(GetParam());
  expectBothWaysIntact(rig, 100 * kMiB);
}

// The client sends its whole request and half-closes; the server answers only after the FIN.
asio::awaitable<std::uint64_t> answerAfterRequest(tcp::socket& server, const PatternStream& stream,
                                                  std::uint64_t responseBytes) {
  const auto request = co_await stream.receive(server);
  // A damaged request yields 0, which cannot match the sum the test expects.
  if (!request.intact) co_return 0;
  const auto sent = co_await stream.send(server, responseBytes);
  // This FIN ends the relay's second direction. The request has been read to its end by now, so
  // the close does not turn into a reset that could cost the client part of the response.
  server.close();
  co_return request.bytes + sent;
}

TEST_P(Relay, HalfClosedUploadStillGetsItsFullResponse) {
  RelayRig rig(GetParam());
  const PatternStream stream;
  auto counts = rig.startRelay();
  auto upload = rig.spawn(stream.send(rig.clientPeer, 1 * kMiB));
  auto server = rig.spawn(answerAfterRequest(rig.upstreamPeer, stream, 4 * kMiB));
  auto response = rig.spawn(stream.receive(rig.clientPeer));
  rig.io.run();

  EXPECT_EQ(upload.get(), 1 * kMiB);
  EXPECT_EQ(server.get(), 5 * kMiB);
  const auto got = response.get();
  EXPECT_EQ(got.bytes, 4 * kMiB);
  EXPECT_TRUE(got.intact);
  EXPECT_EQ(counts.get().upstreamToClient, 4 * kMiB);
}

// text is taken by value because the write suspends while its buffer points into the string, so
// the coroutine needs a copy of its own.
asio::awaitable<std::string> sendThenReadToEnd(tcp::socket& socket, std::string text) {
  co_await asio::async_write(socket, asio::buffer(text), asio::use_awaitable);
  socket.shutdown(tcp::socket::shutdown_send);
  co_return co_await testing::readToEnd(socket);
}

TEST_P(Relay, SendsPendingBytesUpstreamFirst) {
  RelayRig rig(GetParam());
  auto counts = rig.startRelay("GET / HTTP/1.1\r\n");
  auto client = rig.spawn(sendThenReadToEnd(rig.clientPeer, "Host: h\r\n\r\n"));
  auto server = rig.spawn(sendThenReadToEnd(rig.upstreamPeer, "HTTP/1.1 204 No Content\r\n\r\n"));
  rig.io.run();

  EXPECT_EQ(server.get(), "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_EQ(client.get(), "HTTP/1.1 204 No Content\r\n\r\n");
  // 16 pending bytes plus the 11 the client sends: the relay adds both to the same counter.
  EXPECT_EQ(counts.get().clientToUpstream, 27u);
}

// Both sides end with a FIN here, yet the callback runs once, because runDirection calls it only
// for the direction that reads from the client.
TEST_P(Relay, TellsOnceWhenTheClientHasEndedItsSideByAFin) {
  RelayRig rig(GetParam());
  int told = 0;
  rig.options.clientFinished = [&told] { ++told; };
  auto counts = rig.startRelay();
  auto client = rig.spawn(sendThenReadToEnd(rig.clientPeer, "ping"));
  auto server = rig.spawn(sendThenReadToEnd(rig.upstreamPeer, "pong"));
  rig.io.run();
  EXPECT_EQ(server.get(), "ping");
  EXPECT_EQ(client.get(), "pong");
  EXPECT_EQ(told, 1);
}

asio::awaitable<void> sendThenReset(tcp::socket& socket, std::string text) {
  co_await asio::async_write(socket, asio::buffer(text), asio::use_awaitable);
  // A linger of zero makes the close send a reset instead of a FIN, which the relay sees as a
  // fault and not as the source's end.
  socket.set_option(tcp::socket::linger(true, 0));
  socket.close();
}

TEST_P(Relay, TellsNothingWhenTheClientResets) {
  RelayRig rig(GetParam());
  int told = 0;
  rig.options.clientFinished = [&told] { ++told; };
  auto counts = rig.startRelay();
  auto client = rig.spawn(sendThenReset(rig.clientPeer, "ping"));
  auto server = rig.spawn(testing::readToEnd(rig.upstreamPeer));
  rig.io.run();
  // These calls only let an exception surface. How much of "ping" got through is left open, since
  // a reset may discard bytes not yet read.
  client.get();
  server.get();
  counts.get();
  EXPECT_EQ(told, 0);
}

// The client's FIN ends the first direction and arms the 50 ms linger. The server stays quiet, so
// the timer finds no progress since then and closes both sockets; that fails the read still
// waiting on the upstream, and the relay returns.
TEST_P(Relay, LingerClosesBothWhenTheOtherSideStaysSilent) {
  RelayRig rig(GetParam());
  auto counts = rig.startRelay({}, std::chrono::milliseconds(50));
  // The client half-closes at once; the server reads that FIN and then neither sends nor closes.
  auto client = rig.spawn(sendThenReadToEnd(rig.clientPeer, "bye"));
  auto server = rig.spawn(testing::readToEnd(rig.upstreamPeer));
  rig.io.run();

  EXPECT_EQ(server.get(), "bye");
  EXPECT_EQ(client.get(), "");
  EXPECT_FALSE(rig.client.is_open());
  EXPECT_FALSE(rig.upstream.is_open());
  EXPECT_EQ(counts.get().clientToUpstream, 3u);
}

// After the client's half-close the server keeps answering in small pieces for far longer than
// the linger, never pausing as long: everything arrives.
asio::awaitable<std::size_t> answerInPiecesAfterEnd(tcp::socket& server, int pieces,
                                                    std::chrono::milliseconds pause) {
  // Waiting for the client's FIN first puts every piece after the half-close, when the linger is
  // already armed.
  co_await testing::readToEnd(server);
  asio::steady_timer timer(server.get_executor());
  const std::string piece(100, 'p');
  std::size_t sent = 0;
  for (int i = 0; i < pieces; ++i) {
    sent += co_await asio::async_write(server, asio::buffer(piece), asio::use_awaitable);
    timer.expires_after(pause);
    co_await timer.async_wait(asio::use_awaitable);
  }
  server.close();
  co_return sent;
}

// When the timer fires at about 400 ms, the last piece is some 25 ms old, so it is armed again for
// 400 ms after that piece. A linger counted from the half-close itself would cut the answer after
// about 16 of the 60 pieces.
TEST_P(Relay, LingerCountsSilenceNotTheRestOfTheTransfer) {
  RelayRig rig(GetParam());
  // 1.5 s of answer against a 0.4 s linger, pausing 25 ms at a time.
  auto counts = rig.startRelay({}, std::chrono::milliseconds(400));
  auto client = rig.spawn(sendThenReadToEnd(rig.clientPeer, "request"));
  auto server = rig.spawn(answerInPiecesAfterEnd(rig.upstreamPeer, 60, std::chrono::milliseconds(25)));
  rig.io.run();

  EXPECT_EQ(server.get(), 6000u);
  EXPECT_EQ(client.get(), std::string(6000, 'p'));
  EXPECT_EQ(counts.get().upstreamToClient, 6000u);
}

TEST_P(Relay, ResetOnOneSideEndsBothDirections) {
  RelayRig rig(GetParam());
  auto counts = rig.startRelay();
  auto client = rig.spawn(testing::readToEnd(rig.clientPeer));
  // The reset is sent before the context runs, so the relay meets it on its first look at the
  // upstream. Closing both sockets then ends the other direction, which is waiting for a client
  // that sends nothing.
  rig.upstreamPeer.set_option(asio::socket_base::linger(true, 0));
  rig.upstreamPeer.close();
  rig.io.run();

  EXPECT_EQ(client.get(), "");
  counts.get();
  EXPECT_FALSE(rig.client.is_open());
}

// The generator puts the way of copying into the test name, so a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(BothCopies, Relay, ::testing::Values(RelayCopy::Splice, RelayCopy::Buffered),
                         [](const auto& info) { return info.param == RelayCopy::Splice ? "Splice" : "Buffered"; });

// Pipe leases the relay holds: how many were asked for, at most held at once, and held now.
struct PipeLedger {
  // Counts refused requests too, whereas held and mostHeld cover granted leases only.
  int asked = 0;
  int held = 0;
  int mostHeld = 0;
  bool grant = true;

  PipeAdmission admission() {
    // The callback and each lease point back to the ledger, so it must outlive the relay; the
    // tests declare it before the rig.
    return [this](int descriptor) -> PipeLease {
      ++asked;
      if (!grant || descriptor < 0) return nullptr;
      mostHeld = std::max(mostHeld, ++held);
      // The lease owns no memory: it points at the ledger only to be non-null, which the relay
      // reads as admitted, and its deleter lowers held when the last copy goes.
      return PipeLease(this, [](PipeLedger* ledger) { --ledger->held; });
    };
  }
};

asio::awaitable<PatternStream::Received> receiveThenClose(tcp::socket& socket, const PatternStream& stream) {
  const auto received = co_await stream.receive(socket);
  socket.close();
  co_return received;
}

// The upload fills a read and asks for a pipe. The other direction sees the server's FIN while
// still waiting for a first byte, so it never asks, and asked stays at 1. The lease is back by the
// end because the pipe is destroyed when its direction's copy ends.
TEST(RelayPipes, OnlyADirectionThatCarriesDataGetsOneAndGivesItBack) {
  PipeLedger ledger;
  RelayRig rig(RelayCopy::Splice, ledger.admission());
  const PatternStream stream;
  auto counts = rig.startRelay();
  // Upload only: the server reads everything and closes without a byte back.
  auto upload = rig.spawn(stream.send(rig.clientPeer, 8 * kMiB));
  auto atUpstream = rig.spawn(receiveThenClose(rig.upstreamPeer, stream));
  auto atClient = rig.spawn(testing::readToEnd(rig.clientPeer));
  rig.io.run();

  EXPECT_TRUE(atUpstream.get().intact);
  EXPECT_EQ(atClient.get(), "");
  EXPECT_EQ(counts.get().clientToUpstream, 8 * kMiB);
  EXPECT_EQ(upload.get(), 8 * kMiB);
  EXPECT_EQ(ledger.asked, 1);
  EXPECT_EQ(ledger.mostHeld, 1);
  EXPECT_EQ(ledger.held, 0);
}

// A few small messages back and forth, then the client's close and the server's.
asio::awaitable<std::string> pingPong(tcp::socket& client, tcp::socket& server, int rounds) {
  std::string heard;
  for (int i = 0; i < rounds; ++i) {
    char word[4];
    // The explicit size leaves out the literal's closing zero. Each message is read in full before
    // the next is sent, so a burst holds 4 bytes, far short of the 64 KiB that would mark a
    // transfer.
    co_await asio::async_write(client, asio::buffer("ping", 4), asio::use_awaitable);
    co_await asio::async_read(server, asio::buffer(word), asio::use_awaitable);
    co_await asio::async_write(server, asio::buffer("pong", 4), asio::use_awaitable);
    co_await asio::async_read(client, asio::buffer(word), asio::use_awaitable);
    heard.append(word, sizeof word);
  }
  client.shutdown(tcp::socket::shutdown_send);
  co_await testing::readToEnd(server);
  server.close();
  // Anything the relay delivered beyond the expected replies would be appended here and fail the
  // comparison.
  co_return heard + co_await testing::readToEnd(client);
}

TEST(RelayPipes, SmallExchangesMakeNone) {
  PipeLedger ledger;
  RelayRig rig(RelayCopy::Splice, ledger.admission());
  auto counts = rig.startRelay();
  auto heard = rig.spawn(pingPong(rig.clientPeer, rig.upstreamPeer, 3));
  rig.io.run();
  EXPECT_EQ(heard.get(), "pongpongpong");
  const auto relayed = counts.get();
  EXPECT_EQ(relayed.clientToUpstream, 12u);
  EXPECT_EQ(relayed.upstreamToClient, 12u);
  EXPECT_EQ(ledger.asked, 0);
}

// Each direction asks once, which makes 2, and after the refusal stays with the buffer to its end.
// No byte is lost in the change, since the burst that led to the request was written out before
// it.
TEST(RelayPipes, APipeRefusedLeavesTheBufferedCopyWithEveryByte) {
  PipeLedger ledger;
  ledger.grant = false;
  RelayRig rig(RelayCopy::Splice, ledger.admission());
  expectBothWaysIntact(rig, 16 * kMiB);
  EXPECT_EQ(ledger.asked, 2);
  EXPECT_EQ(ledger.held, 0);
}

}  // namespace
}  // namespace engine::sps
