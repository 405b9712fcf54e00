// The port's upstream is dialled only once the client's request has named a target: a
// connection that carries nothing (a port probe, a refused protocol, a browser's pre-connection,
// a client that closes at once) costs the upstream no connection and no login.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "Engine.h"
#include "testing/EngineTestPeers.h"

namespace engine::testing {
namespace {

// A plain loopback listener standing in for the upstream: it only shows what arrives.
class WatchedUpstream {
 public:
  WatchedUpstream() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~WatchedUpstream() {
    if (peer_ >= 0) ::close(peer_);
    ::close(listener_);
  }
  int port() const { return port_; }

  // True when no connection waits to be accepted.
  bool nothingDialled() {
    pollfd waiting{listener_, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 0;
  }
  // The first bytes of the next connection, within the timeout; empty when none came.
  std::string firstBytes(int timeoutMs = 5000) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) <= 0) return {};
    peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    pollfd readable{peer_, POLLIN, 0};
    if (::poll(&readable, 1, timeoutMs) <= 0) return {};
    char bytes[64];
    const ssize_t got = ::recv(peer_, bytes, sizeof bytes, 0);
    return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
  }

 private:
  int listener_;
  int port_ = 0;
  int peer_ = -1;
};

class UpstreamDial : public ::testing::Test {
 protected:
  void SetUp() override {
    range = freePortRange(1);
    ASSERT_FALSE(engine.start(StartParams{"Quenby", "alice", "pw", std::to_string(freePort()), std::to_string(range),
                                          "1", "u42", "127.0.0.1", "http://127.0.0.1:1", "http://127.0.0.1:1", "false"})
                     .has_value());
    ASSERT_EQ(engine.setPortSession(range, Session{"a1b2", "s9", "US", "Texas", "u42", "21600", "127.0.0.1",
                                                   upstream.port(), "1", ""}),
              "");
  }
  WatchedUpstream upstream;
  Engine engine;
  int range = 0;
};

TEST_F(UpstreamDial, NothingIsDialledForAClientThatLeavesBeforeItsRequest) {
  struct Case {
    const char* name;
    std::string clientSends;  // then the client closes its side
  };
  const Case cases[] = {
      {"silent client", ""},
      {"broken greeting", fromHex("04010050")},
      {"greeting only", fromHex("050100")},
      {"greeting and half a request", fromHex("050100") + fromHex("05010001")},
      {"HTTP head cut short", "CONNECT 127.0.0.1:443 HTTP/1.1\r\n"},
  };
  for (const Case& c : cases) {
    RawClient client(range);
    if (!c.clientSends.empty()) client.send(c.clientSends);
    client.shutdownWrite();
    client.receiveAll();  // the engine is done with the connection once it closes its side
    EXPECT_TRUE(upstream.nothingDialled()) << c.name;
  }
  // A request that names its target dials the upstream, with the login offered.
  RawClient client(range);
  client.send(fromHex("050100") + socks5ConnectRequestBytes(80));
  EXPECT_EQ(hexBytes(upstream.firstBytes()), "050102");
}

}  // namespace
}  // namespace engine::testing
