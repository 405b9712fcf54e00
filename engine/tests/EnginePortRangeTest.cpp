// Moving a running engine to a new port range, with microsocks as the upstream, curl and raw
// sockets as clients.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <set>

#include "EngineFixture.h"
#include "EntryPoints.h"

namespace engine::testing {
namespace {

// The client is a temporary, so the probing connection is closed again before the function
// returns.
bool accepts(int port) { return RawClient(port).connected(); }

// A listener on 127.0.0.1:port that accepts nothing, as another program's would.
class HeldPort {
 public:
  explicit HeldPort(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The checks stop at the first failure, so listening() is true only when the port is really
    // held. A test must confirm this before it relies on the port being taken.
    listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 1) == 0;
  }
  ~HeldPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

class EnginePortRange : public ::testing::Test {
 protected:
  static constexpr int kOldSize = 4;

  void SetUp() override {
    // Eight free ports for an engine that starts on four: base to base + 3 are the old range, and
    // the rest leave room to move to.
    base = freePortRange(8);
    ASSERT_GT(base, 0);
    ASSERT_FALSE(proxyEngine.start(StartParams{"Quenby", kUser, kPassword, std::to_string(freePort()),
                                               std::to_string(base), std::to_string(kOldSize), kSessionId,
                                               "127.0.0.1", "http://127.0.0.1:1", "http://127.0.0.1:1", "false"})
                     .has_value());
    // The upstream process was launched at construction and may not accept connections yet.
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

  // The old range is base to base + 3, the new one base + 2 to base + 5. With base 30000, the
  // ports 30000 and 30001 close, 30002 and 30003 stay, and 30004 and 30005 open.
  const PortRangeChange change = proxyEngine.changePortRange(base + 2, 4);

  EXPECT_TRUE(change.applied);
  EXPECT_EQ(change.closed, (std::vector<int>{base, base + 1}));
  EXPECT_TRUE(change.unusable.empty());
  for (int port : {base, base + 1}) {
    EXPECT_FALSE(accepts(port)) << port;
    EXPECT_FALSE(proxyEngine.session(port).has_value()) << port;
  }
  for (int port = base + 2; port <= base + 5; ++port) EXPECT_TRUE(accepts(port)) << port;
  // The port in the overlap keeps its session, while a newly opened one starts with an empty
  // entry.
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
  // The length is given because the text ends in a zero byte, at which a plain C string would
  // stop.
  client.send(std::string("\x05\x01\x00", 3));
  ASSERT_EQ(hexBytes(client.receive(2)), "0500");
  client.send(socks5ConnectRequestBytes(target.port()));
  // Ten bytes are the complete reply for an IPv4 address. Once it is read, the connection is past
  // its handshake and relaying when the range changes.
  ASSERT_EQ(client.receive(10).size(), 10u);

  // Starts right after the old range, so no port is kept and the listener this client came through
  // closes.
  proxyEngine.changePortRange(base + 4, 4);
  ASSERT_FALSE(accepts(base));

  client.send("GET /hello HTTP/1.0\r\n\r\n");
  EXPECT_NE(client.receiveAll().find("hello from target"), std::string::npos);
}

TEST_F(EnginePortRange, ARangeWithAPortAnotherProgramHoldsIsRefusedAndChangesNothing) {
  const Session bound = ispSession(upstream.port);
  ASSERT_EQ(proxyEngine.setPortSession(base, bound), "");
  const std::set<int> listening = proxyEngine.state().listeningPorts.snapshot();
  // The new range: the old range's last two ports, two free ones, and one another program holds.
  const int held = base + kOldSize + 2;
  // Taken before the change and held to the end of the test, so the new range cannot be opened in
  // full.
  HeldPort other(held);
  ASSERT_TRUE(other.listening());

  // Covers base + 2 to base + 6, of which base + 6 is held. The change is all or nothing: one
  // unusable port refuses the range and is the one named in the result.
  const PortRangeChange change = proxyEngine.changePortRange(base + 2, 5);

  EXPECT_FALSE(change.applied);
  EXPECT_EQ(change.unusable, std::vector<int>{held});
  EXPECT_TRUE(change.closed.empty());
  EXPECT_EQ(proxyEngine.state().listeningPorts.snapshot(), listening);
  for (int port = base; port < base + kOldSize; ++port) EXPECT_TRUE(accepts(port)) << port;
  // These two were free and could have been opened before the held port was found; neither a
  // listener nor an entry may be left of them.
  for (int port : {base + kOldSize, base + kOldSize + 1}) {
    EXPECT_FALSE(accepts(port)) << port << " listens for a refused range";
    EXPECT_FALSE(proxyEngine.session(port).has_value()) << port;
  }
  EXPECT_EQ(proxyEngine.session(base), bound);
  EXPECT_EQ(fetchThrough(base), "hello from target");
}

TEST(EnginePortRangeEntryPoint, RefusesARangeThatHoldsNoPortAndChangesNothingBeforeStart) {
  // Text that does not parse, a count of 0 and a start of 65536, one above the highest TCP port,
  // are parameter errors even though no engine runs. The one usable range gets past that check and
  // is refused as not running.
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
  // The direct call reports the same refusal. Both checks rely on nothing in this test process
  // having started the process-wide engine.
  EXPECT_FALSE(processEngine().changePortRange(30000, 50).applied);
}

}  // namespace
}  // namespace engine::testing
