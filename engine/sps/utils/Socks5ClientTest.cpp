#include "utils/Socks5Client.h"

#include "struct/UpstreamUserName.h"
#include "testing/Loopback.h"
#include "testing/Microsocks.h"
#include "testing/RunAsync.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

namespace engine::sps {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using testing::runAsync;

const std::string kPassword = "pw-7c1e";

std::string exampleUserName() {
  return UpstreamUserName("alice", {"a1b2", "s9", "US", "Texas", "u42", "21600", "203.0.113.5", "1"});
}

// Answers one connection with a greeting of its own, echoes five bytes and closes. (microsocks
// closes both sides on the first FIN, so the exchange does not rely on a half-close.)
asio::awaitable<void> greetAndEcho(tcp::acceptor& listener) {
  auto peer = co_await listener.async_accept(asio::use_awaitable);
  co_await asio::async_write(peer, asio::buffer(std::string_view("hello ")), asio::use_awaitable);
  std::string word(5, '\0');
  co_await asio::async_read(peer, asio::buffer(word), asio::use_awaitable);
  co_await asio::async_write(peer, asio::buffer(word), asio::use_awaitable);
}

struct Exchange {
  std::string error;
  std::string received;
};

asio::awaitable<Exchange> dialAndTalk(std::string server, std::string user, std::string target) {
  auto dial = co_await socks5Connect(server, user, kPassword, target);
  if (!dial.socket) {
    Exchange failed;
    failed.error = dial.error;
    co_return failed;
  }
  co_await asio::async_write(*dial.socket, asio::buffer(std::string_view("world")), asio::use_awaitable);
  // g++ 12 mishandles a co_await inside a braced initialiser: keep it a statement of its own.
  const auto rest = co_await testing::readToEnd(*dial.socket);
  Exchange exchange;
  exchange.received = dial.leftover + rest;
  co_return exchange;
}

TEST(Socks5Connect, LogsInWithTheExactUserNameAndRelays) {
  testing::Microsocks upstream(exampleUserName(), kPassword);
  ASSERT_TRUE(upstream.running());
  asio::io_context io;
  auto target = testing::loopbackListener(io);
  asio::co_spawn(io, greetAndEcho(target), asio::detached);
  const auto exchange = runAsync(io, dialAndTalk(upstream.address(), exampleUserName(), testing::addressOf(target)));
  EXPECT_EQ(exchange.error, "");
  EXPECT_EQ(exchange.received, "hello world");
}

TEST(Socks5Connect, DialsWithoutLoginWhenNoUserIsGiven) {
  testing::Microsocks upstream("", "");
  asio::io_context io;
  auto target = testing::loopbackListener(io);
  asio::co_spawn(io, greetAndEcho(target), asio::detached);
  const auto exchange = runAsync(io, dialAndTalk(upstream.address(), "", testing::addressOf(target)));
  EXPECT_EQ(exchange.error, "");
  EXPECT_EQ(exchange.received, "hello world");
}

TEST(Socks5Connect, ReportsEachFailureReadably) {
  testing::Microsocks upstream(exampleUserName(), kPassword);
  asio::io_context io;
  auto target = testing::loopbackListener(io);
  const auto targetAddress = testing::addressOf(target);
  const auto closedPort = "127.0.0.1:" + std::to_string(testing::unusedLoopbackPort());
  auto oneCharacterOff = exampleUserName();
  oneCharacterOff.back() = '2';
  struct Case {
    std::string server, user, password, target, error;
  };
  const Case cases[] = {
      {upstream.address(), oneCharacterOff, kPassword, targetAddress, "upstream login refused"},
      {upstream.address(), exampleUserName(), kPassword + "x", targetAddress, "upstream login refused"},
      {upstream.address(), exampleUserName(), kPassword, closedPort, "upstream connect failed: connection refused"},
      {upstream.address(), exampleUserName(), kPassword, ":80", "upstream connect failed: invalid target address"},
      {upstream.address(), std::string(256, 'u'), kPassword, targetAddress,
       "upstream login failed: user name longer than 255 bytes"},
      {upstream.address(), "", "", targetAddress, "upstream login refused: no acceptable authentication method"},
      {closedPort, exampleUserName(), kPassword, targetAddress, "upstream dial failed: Connection refused"},
      {"no-port", exampleUserName(), kPassword, targetAddress, "upstream dial failed: invalid address no-port"},
  };
  for (const auto& c : cases) {
    const auto dial = runAsync(io, socks5Connect(c.server, c.user, c.password, c.target));
    EXPECT_FALSE(dial.socket) << c.error;
    EXPECT_EQ(dial.error, c.error);
  }
}

TEST(Socks5Connect, GivesUpAtTheDeadline) {
  asio::io_context io;
  auto silent = testing::loopbackListener(io);  // accepts in the kernel backlog, never answers
  const auto dial = runAsync(io, socks5Connect(testing::addressOf(silent), "u", "p", "127.0.0.1:1",
                                               std::chrono::milliseconds(100)));
  EXPECT_FALSE(dial.socket);
  EXPECT_EQ(dial.error, "upstream timed out");
}

}  // namespace
}  // namespace engine::sps
