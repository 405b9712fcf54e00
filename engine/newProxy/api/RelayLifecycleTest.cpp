// What a binding does to the proxy port: curl reaches the target through microsocks with the
// exact relay name; del_port_session and freed_proxy_port refuse new connections while a relay
// already running goes on.
#include "testing/EngineHarness.h"
#include "testing/LoopbackPeers.h"
#include "testing/MicrosocksProcess.h"
#include "testing/TestHttpServer.h"

#include "struct/UpstreamUserName.h"
#include "utils/Socks5Client.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <gtest/gtest.h>

namespace engine::api {
namespace {

namespace asio = boost::asio;
using engine::testing::EchoServer;
using engine::testing::EngineHarness;
using engine::testing::MicrosocksProcess;
using engine::testing::runCommand;
using engine::testing::TestHttpServer;

// The login the upstream demands. Its serial, server, area and session repeat what
// bindWithoutCheck posts, so change both together or the relay's login no longer matches.
std::string relayName() {
  sps::UpstreamFields fields{"SN1", "srv", "US", "CA", "sess", "21600", "", "1"};
  return sps::UpstreamUserName(EngineHarness::kUser, fields, false);
}

// With "sync" at "0" the route stores the session and answers without waiting for the line check,
// so the tests can go on whatever that check finds. The ASSERT leaves only this helper on failure,
// not the calling test.
void bindWithoutCheck(EngineHarness& harness, std::uint16_t upstreamPort) {
  auto reply = harness.brindleJson(harness.post(
      "/api/set_port_session", {{"sn", harness.enc("SN1")}, {"server", harness.enc("srv")},
                                {"port", std::to_string(harness.proxyPort())}, {"area", "US-CA"},
                                {"session_id", "sess"}, {"sync", "0"},
                                {"forward", harness.enc("127.0.0.1:" + std::to_string(upstreamPort))}}));
  ASSERT_EQ(reply.at("code").as_int64(), 0) << reply.at("msg").as_string();
}

// A SOCKS5 client connection through a local port, driven step by step with bounded waits.
class RelayClient {
 public:
  // Returns the dial's error, empty on success; "no answer" remains when the time runs out before
  // the dial ends.
  std::string open(std::uint16_t localPort, const std::string& target) {
    std::string error = "no answer";
    asio::co_spawn(
        io_,
        [&]() -> asio::awaitable<void> {
          auto dial = co_await sps::socks5Connect("127.0.0.1:" + std::to_string(localPort), "", "", target,
                                                  std::chrono::seconds(10));
          error = dial.error;
          // Kept as a member so the same connection can be used again after the port has been
          // freed.
          if (dial.socket) socket_.emplace(std::move(*dial.socket));
        },
        asio::detached);
    runBounded();
    return error;
  }

  // Needs a successful open before it, since the socket is dereferenced unchecked. The read
  // finishes once as many bytes as were sent have come back; a read error replaces the result, so
  // the failed comparison shows its cause.
  std::string exchange(const std::string& text) {
    std::string echoed(text.size(), '\0');
    asio::async_write(*socket_, asio::buffer(text), [](boost::system::error_code, std::size_t) {});
    asio::async_read(*socket_, asio::buffer(echoed), [&](boost::system::error_code ec, std::size_t) {
      if (ec) echoed = "read failed: " + ec.message();
    });
    runBounded();
    return echoed;
  }

 private:
  void runBounded() {
    // An io_context that ran out of work stays stopped, and without the restart the next run_for
    // would return at once.
    io_.restart();
    io_.run_for(std::chrono::seconds(20));
  }

  // Declared before the socket, so it is destroyed after it.
  asio::io_context io_;
  std::optional<asio::ip::tcp::socket> socket_;
};

TEST(BoundPort, CurlReachesTheTargetThroughTheUpstream) {
  EngineHarness harness;
  MicrosocksProcess upstream(relayName(), EngineHarness::kPassword);
  TestHttpServer target;
  target.on("/hello", [](auto&) { return TestHttpServer::reply(200, "hello through the line"); });
  target.start();
  bindWithoutCheck(harness, upstream.port());
  const std::string port = std::to_string(harness.proxyPort());
  // One port has to serve four kinds of client: SOCKS5 with the name resolved by the proxy, SOCKS5
  // with it resolved by curl, a plain HTTP proxy request and an HTTP CONNECT tunnel (-p).
  for (const std::string& proxy : {"--socks5-hostname 127.0.0.1:" + port, "--socks5 127.0.0.1:" + port,
                                  "-x http://127.0.0.1:" + port, "-p -x http://127.0.0.1:" + port}) {
    auto result = runCommand("curl -s -m 15 " + proxy + " " + target.baseUrl() + "/hello");
    EXPECT_EQ(result.output, "hello through the line") << proxy;
  }
}

// The name becomes the suffix of the test's name, so it may hold only characters valid there.
// sendPort is false for the route that empties every session and reads no port.
struct FreeCase {
  const char* name;
  const char* path;
  bool sendPort;
};

class FreeingPorts : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FreeingPorts, RefuseNewConnectionsWhileARunningRelayFinishes) {
  EngineHarness harness;
  MicrosocksProcess upstream(relayName(), EngineHarness::kPassword);
  EchoServer echo;
  const std::string target = "127.0.0.1:" + std::to_string(echo.port());
  bindWithoutCheck(harness, upstream.port());

  RelayClient running;
  ASSERT_EQ(running.open(harness.proxyPort(), target), "");
  // Shows that the relay works before the port is freed; otherwise a failure of "after" would
  // prove nothing about freeing.
  EXPECT_EQ(running.exchange("before"), "before");

  client::FormFields fields;
  if (GetParam().sendPort) fields.emplace_back("port", std::to_string(harness.proxyPort()));
  EXPECT_EQ(harness.post(GetParam().path, fields).body, R"({"code":0,"data":{},"msg":"OK"})");

  RelayClient late;
  // Any error text passes, as the test fixes only that the new connection fails, not how.
  EXPECT_NE(late.open(harness.proxyPort(), target), "");
  EXPECT_EQ(running.exchange("after"), "after");
}

INSTANTIATE_TEST_SUITE_P(Routes, FreeingPorts,
                         ::testing::Values(FreeCase{"DelPortSession", "/api/del_port_session", true},
                                           FreeCase{"FreedProxyPort", "/api/freed_proxy_port", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::api
