/*
 * Runs the accept loop on a real io_context with a stub that fails at once, and counts the
 * attempts within a fixed time. Only the pause can keep that count low.
 */
#include "newProxy/AcceptLoop.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <gtest/gtest.h>

namespace engine {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Out of descriptors, every accept fails at once; the loop must not turn that into a spin.
TEST(AcceptLoop, PausesAfterEachFailedAccept) {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  int attempts = 0;
  const AcceptOne failing = [&]() -> asio::awaitable<std::tuple<boost::system::error_code, tcp::socket>> {
    ++attempts;
    co_return std::tuple<boost::system::error_code, tcp::socket>(
        boost::system::error_code(EMFILE, boost::system::system_category()), tcp::socket(io));
  };
  asio::co_spawn(io, acceptUntilClosed(acceptor, failing, [](tcp::socket) {}), asio::detached);
  asio::steady_timer stop(io, std::chrono::milliseconds(500));
  // Closing the acceptor ends the loop at its next check, which leaves the context without work,
  // so run() returns.
  stop.async_wait([&](const boost::system::error_code&) { acceptor.close(); });
  io.run();
  // With a 20 ms pause this is 500 / 20 = 25, so at most 27 attempts pass. The lower bound is
  // loose because a busy machine may run timers late.
  const int expected = 500 / static_cast<int>(kAcceptPause.count());
  EXPECT_GE(attempts, 2);
  EXPECT_LE(attempts, expected + 2);
}

}  // namespace
}  // namespace engine
