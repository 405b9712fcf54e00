// Moving a running engine to a new port range, with microsocks as the upstream, curl and raw
// sockets as clients.
#include <gtest/gtest.h>

#include <set>

#include "EngineFixture.h"
#include "EntryPoints.h"

namespace engine::testing {
namespace {

bool accepts(int port) { return RawClient(port).connected(); }

class EnginePortRange : public ::testing::Test {
 protected:
  static constexpr int kOldSize = 4;

  void SetUp() override {
    base = freePortRange(8);
    ASSERT_GT(base, 0);
    ASSERT_FALSE(proxyEngine.start(StartParams{"Quenby", kUser, kPassword, std::to_string(freePort()),
                                               std::to_string(base), std::to_string(kOldSize), kSessionId,
                                               "127.0.0.1", "http://127.0.0.1:1", "http://127.0.0.1:1", "false"})
                     .has_value());
    ASSERT_TRUE(waitUntilListening(upstream.port));
  }

  std::string fetchThrough(int port) {
    return runCurl({"-s", "-m", "10", "--socks5-hostname", "127.0.0.1:" + std::to_string(port),
                    "http://127.0.0.1:" + std::to_string(target.port()) + "/hello"})
        .body;
  }

  Engine proxyEngine{EngineSettings{}};
  int base = 0;
  Microsocks upstream{expectedIspUser()};
  LoopbackHttpTarget target;
};

TEST_F(EnginePortRange, PortsOutsideStopListeningAndLoseTheirBindingsPortsInsideKeepThem) {
  const Session bound = ispSession(upstream.port);
  ASSERT_EQ(proxyEngine.setPortSession(base, bound), "");
  ASSERT_EQ(proxyEngine.setPortSession(base + 2, bound), "");
  ASSERT_EQ(fetchThrough(base + 2), "hello from target");

  const PortRangeChange change = proxyEngine.changePortRange(base + 2, 4);

  EXPECT_TRUE(change.applied);
  EXPECT_EQ(change.closed, (std::vector<int>{base, base + 1}));
  EXPECT_TRUE(change.unusable.empty());
  for (int port : {base, base + 1}) {
    EXPECT_FALSE(accepts(port)) << port;
    EXPECT_FALSE(proxyEngine.session(port).has_value()) << port;
  }
  for (int port = base + 2; port <= base + 5; ++port) EXPECT_TRUE(accepts(port)) << port;
  EXPECT_EQ(proxyEngine.session(base + 2), bound);
  EXPECT_EQ(proxyEngine.session(base + 4), Session{});
  EXPECT_EQ(proxyEngine.state().listeningPorts.snapshot(), (std::set<int>{base + 2, base + 3, base + 4, base + 5}));
  EXPECT_EQ(fetchThrough(base + 2), "hello from target");

  // A port outside the range can still be bound later: it gets a listener of its own again.
  ASSERT_EQ(proxyEngine.setPortSession(base, bound), "");
  EXPECT_EQ(fetchThrough(base), "hello from target");
}

TEST_F(EnginePortRange, AConnectionAcceptedBeforeTheChangeGoesOn) {
  ASSERT_EQ(proxyEngine.setPortSession(base, ispSession(upstream.port)), "");
  RawClient client(base);
  client.send(std::string("\x05\x01\x00", 3));
  ASSERT_EQ(hexBytes(client.receive(2)), "0500");
  client.send(socks5ConnectRequestBytes(target.port()));
  ASSERT_EQ(client.receive(10).size(), 10u);

  proxyEngine.changePortRange(base + 4, 4);
  ASSERT_FALSE(accepts(base));

  client.send("GET /hello HTTP/1.0\r\n\r\n");
  EXPECT_NE(client.receiveAll().find("hello from target"), std::string::npos);
}

TEST_F(EnginePortRange, PortsAnotherProgramHoldsAreReported) {
  LoopbackServer other([](int) {});
  const PortRangeChange change = proxyEngine.changePortRange(other.port(), 1);
  EXPECT_TRUE(change.applied);
  EXPECT_EQ(change.unusable, std::vector<int>{other.port()});
  EXPECT_FALSE(proxyEngine.session(other.port()).has_value());
}

TEST(EnginePortRangeEntryPoint, RefusesARangeThatHoldsNoPortAndChangesNothingBeforeStart) {
  const struct {
    std::string startPort, portNum;
    int result;
  } cases[] = {
      {"0", "5", QUENBY_RANGE_PARAMS_ERROR},     {"65536", "1", QUENBY_RANGE_PARAMS_ERROR},
      {"30000", "0", QUENBY_RANGE_PARAMS_ERROR}, {"3x", "5", QUENBY_RANGE_PARAMS_ERROR},
      {"30000", "50", QUENBY_RANGE_NOT_RUNNING},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangePortRange(c.startPort.data(), c.startPort.size(), c.portNum.data(), c.portNum.size()), c.result)
        << c.startPort << " +" << c.portNum;
  }
  EXPECT_FALSE(processEngine().changePortRange(30000, 50).applied);
}

}  // namespace
}  // namespace engine::testing
