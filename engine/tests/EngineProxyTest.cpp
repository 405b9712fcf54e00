// The proxy ports against real peers: curl as the client, microsocks as the upstream that
// accepts exactly one user name, raw bytes over a socket for the exact answers.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <thread>

#include "EngineFixture.h"
#include "http/HttpProxyRequest.h"
#include "utils/Protocol.h"

namespace engine::testing {
namespace {

std::string refusal(const std::string& reason) { return sps::refusalText(reason); }
const std::string kNoReply = "";
// Builds a ten-byte SOCKS5 reply: version 5, the code, a reserved zero, address type 1 for IPv4,
// then four address and two port bytes, all zero. reply(7) is 05070001000000000000.
std::string reply(int code) { return fromHex("05") + static_cast<char>(code) + fromHex("000100000000" "0000"); }

class ProxyPorts : public EngineFixture {};

TEST_F(ProxyPorts, CurlReachesTheTargetInEveryClientModeForIspAndStaticBindings) {
  bindAll();
  // The last option of each mode is the one that takes the proxy address, which is appended next;
  // "-p" therefore stands before "-x". It makes curl open a CONNECT tunnel where "-x" alone sends
  // a plain proxy request.
  const std::vector<std::vector<std::string>> modes = {
      {"--socks5"}, {"--socks5-hostname"}, {"-x"}, {"-p", "-x"}};
  for (int port : {ispPort(), staticPort()}) {
    for (const auto& mode : modes) {
      std::vector<std::string> args = mode;
      // The SOCKS options name the protocol themselves, while "-x" gets it from the scheme.
      const std::string scheme = mode.back() == "-x" ? "http://" : "";
      args.push_back(scheme + "127.0.0.1:" + std::to_string(port));
      args.push_back(targetUrl("/hello"));
      const CurlResult result = runCurl(args);
      EXPECT_EQ(result.exitCode, 0) << mode.back() << " port " << port;
      EXPECT_EQ(result.body, "hello from target") << mode.back() << " port " << port;
    }
  }
}

TEST_F(ProxyPorts, PlainHttpRequestGoesUpstreamInOriginFormWithoutProxyHeaders) {
  bindAll();
  // curl sends the full URL in the request line to an HTTP proxy. The engine has to cut it down to
  // path and query, and to drop the Proxy- header added here together with those curl adds itself.
  const CurlResult result = runCurl({"-x", "http://127.0.0.1:" + std::to_string(ispPort()), "-H",
                                     "Proxy-Authorization: Basic eDp5", targetUrl("/hello?x=1")});
  ASSERT_EQ(result.body, "hello from target");
  const auto heads = target.requestHeads();
  ASSERT_FALSE(heads.empty());
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(heads.back().rfind("GET /hello?x=1 HTTP/1.1\r\n", 0), 0u) << heads.back();
  EXPECT_EQ(heads.back().find("Proxy-"), std::string::npos) << heads.back();
}

TEST_F(ProxyPorts, UpstreamRefusesAUserNameOneCharacterOff) {
  bindAll();
  // The user name this upstream accepts ends in -2 where the engine presents -1, so curl must
  // fail.
  EXPECT_NE(runCurl({"--socks5", "127.0.0.1:" + std::to_string(wrongUserPort()), targetUrl("/hello")}).exitCode, 0);
  RawClient client(wrongUserPort());
  client.send(fromHex("050100"));
  EXPECT_EQ(hexBytes(client.receive(2)), "0500");
  client.send(socks5ConnectRequestBytes(target.port()));
  // Read until the close, so the size check below also covers bytes sent after the reply.
  const std::string answer = client.receiveAll();
  ASSERT_GE(answer.size(), 10u);
  EXPECT_NE(answer[1], 0) << "success must not be told before the upstream connected";
  EXPECT_EQ(answer.size(), 10u) << "a SOCKS5 client reads nothing after the reply";
}

struct RawCase {
  const char* name;
  std::vector<std::string> sends;  // raw bytes, sent one after the other
  std::string expected;            // exact bytes until the close
};

TEST_F(ProxyPorts, RawSocks5AndHttpAnswersAreExact) {
  bindAll();
  // Listens but has no entry, whereas unboundPort() has an empty one. SOCKS5 clients get code 1
  // from both; HTTP clients get a different text for each.
  const int unknownPort = freePortRange(1);
  ASSERT_EQ(proxyEngine.ensureListening(unknownPort), "");
  const std::string unbound = reply(1);
  const auto h = fromHex;
  // The expected bytes run through the complete exchange: the method choice, a login status where
  // there is one, then the reply. A greeting without a usable method gets 05ff, the standard's
  // answer for no acceptable method, and the exchange ends there. BIND and UDP ASSOCIATE are
  // refused with code 7 on a port without a binding, so the command is judged before the binding.
  const std::vector<std::pair<int, RawCase>> cases = {
      {unboundPort(), {"greeting offering user/pass only", {h("050102"), h("0105616c69636503707721"), h("050100017f0000010050")},
                       h("0502") + h("0100") + unbound}},
      {unboundPort(), {"login not in RFC 1929 form", {h("050102"), h("050100017f0000010050")}, h("0502") + h("0101")}},
      {unboundPort(), {"greeting and request together", {h("050100050100017f0000010050")}, h("0500") + unbound}},
      {unboundPort(), {"no methods", {h("0500")}, h("05ff")}},
      {unboundPort(), {"255 methods, none of them served", {h("05ff") + std::string(255, '\x03')}, h("05ff")}},
      {unboundPort(), {"255 methods, the last one no-auth", {h("05ff") + std::string(254, '\x02') + h("00"), h("050100017f0000010050")}, h("0500") + unbound}},
      {unboundPort(), {"mixed-case method", {"Get / HTTP/1.1\r\n\r\n"}, refusal("Unsupported protocol")}},
      {unboundPort(), {"BIND", {h("050100"), h("05020001000000000000")}, h("0500") + reply(7)}},
      {unboundPort(), {"UDP ASSOCIATE", {h("050100"), h("05030001000000000000")}, h("0500") + reply(7)}},
      {unboundPort(), {"version 4 request", {h("050100"), h("04010001000000000050")}, h("0500") + reply(1)}},
      {unboundPort(), {"unbound port", {h("050100"), h("050100017f0000010050")}, h("0500") + unbound}},
      {unboundPort(), {"request split 2+2+rest", {h("050100"), h("0501"), h("0001"), h("7f0000010050")}, h("0500") + unbound}},
      {unboundPort(), {"domain request split", {h("050100"), h("050100030b"), "example.com", h("01bb")}, h("0500") + unbound}},
      {unknownPort, {"port without entry", {h("050100"), h("050100017f0000010050")}, h("0500") + reply(1)}},
      {unboundPort(), {"HTTP CONNECT on unbound port", {"CONNECT h:443 HTTP/1.1\r\n\r\n"}, refusal("The IP specified by the port is not available")}},
      {unknownPort, {"HTTP GET on port without entry", {"GET http://h:8/x HTTP/1.1\r\nHost: h:8\r\n\r\n"}, refusal("No IP selected for this port")}},
      {unboundPort(), {"HTTP request line without a target", {"GET\r\nHost: h\r\n\r\n"}, kNoReply}},
  };

  for (const auto& [port, c] : cases) {
    RawClient client(port);
    ASSERT_TRUE(client.connected()) << c.name;
    for (const auto& bytes : c.sends) {
      client.send(bytes);
      // The pause lets the engine read one piece before the next arrives; without it TCP could
      // join the pieces, and the split cases would test nothing.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // Reading to the close makes extra bytes count as a failure, and comparing as hex keeps binary
    // answers readable in the output.
    EXPECT_EQ(hexBytes(client.receiveAll()), hexBytes(c.expected)) << c.name;
  }
}

// However TCP splits the client's first bytes, the port recognises its protocol and serves it.
TEST_F(ProxyPorts, FirstBytesSplitOrPipelinedAreServed) {
  bindAll();
  // The request followed by data in one write checks that bytes read beyond the handshake are
  // passed on and not dropped.
  const std::string request = socks5ConnectRequestBytes(target.port());
  const std::string get = "GET /hello HTTP/1.0\r\n\r\n";
  // Names the target by its full URL, as a proxy request does. The split case below sends "GE" and
  // then "T " followed by this text without its first four characters, which gives the same
  // request in two pieces.
  const std::string viaProxy = "GET " + targetUrl("/hello") + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  const auto h = fromHex;
  const struct {
    const char* name;
    std::vector<std::string> sends;
    std::string expectedStart;
  } cases[] = {
      {"greeting split after the version", {h("05"), h("0100"), request + get}, h("0500") + reply(0)},
      {"greeting split inside the methods", {h("0502"), h("00"), h("02"), request + get}, h("0500") + reply(0)},
      {"greeting, request and data in one segment", {h("050100") + request + get}, h("0500") + reply(0)},
      {"HTTP method split", {"GE", "T " + viaProxy.substr(4)}, "HTTP/1.1 200 OK"},
      {"HTTP method split letter by letter", {"C", "O", "N", "NECT 127.0.0.1:" + std::to_string(target.port()) +
                                              " HTTP/1.1\r\n\r\n" + get},
       "HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 200 OK"},
  };
  for (const auto& c : cases) {
    RawClient client(ispPort());
    for (const auto& bytes : c.sends) {
      client.send(bytes);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // The answer runs on into the response of the target, whose headers may vary. Only its start
    // is compared exactly, and the body is searched for.
    const std::string answer = client.receiveAll();
    EXPECT_EQ(hexBytes(answer.substr(0, c.expectedStart.size())), hexBytes(c.expectedStart)) << c.name;
    EXPECT_NE(answer.find("hello from target"), std::string::npos) << c.name << ": " << answer;
  }
}

TEST_F(ProxyPorts, UnknownCommandIsAnsweredCommandNotSupported) {
  RawClient client(unboundPort());
  client.send(fromHex("050100"));
  EXPECT_EQ(hexBytes(client.receive(2)), "0500");
  // Command 9 is not defined by SOCKS5. The port has no binding, yet the reply is code 7 and not
  // 1, so the command is checked first here too.
  client.send(fromHex("05090001000000000000"));
  const std::string answer = client.receiveAll();
  EXPECT_EQ(hexBytes(answer), hexBytes(reply(7)));
}

TEST_F(ProxyPorts, ClientThatSendsTwoBytesAndClosesGetsNoReply) {
  RawClient client(unboundPort());
  client.send(fromHex("050100"));
  EXPECT_EQ(hexBytes(client.receive(2)), "0500");
  client.send(fromHex("0501"));
  // Closes the sending side alone, so the engine sees the end of the input in the middle of a
  // request while this client can still read a reply if one came.
  client.shutdownWrite();
  EXPECT_EQ(client.receiveAll(), kNoReply);
}

TEST_F(ProxyPorts, SuccessReplyThenRelayedBytes) {
  bindAll();
  RawClient client(ispPort());
  client.send(fromHex("050100"));
  EXPECT_EQ(hexBytes(client.receive(2)), "0500");
  // The request and the first bytes for the target in one write: the rest goes to the relay.
  client.send(socks5ConnectRequestBytes(target.port()) + "GET /hello HTTP/1.0\r\n\r\n");
  // Takes exactly the reply, so what follows in the stream is the relayed response.
  EXPECT_EQ(hexBytes(client.receive(10)), hexBytes(reply(0)));
  const std::string response = client.receiveAll();
  EXPECT_NE(response.find("hello from target"), std::string::npos) << response;
}

// The port of an IPv4 or IPv6 socket address; 0 for anything else.
int portOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return 0;
}

// TCP_NODELAY of this process's one connected socket whose local and peer ports match; -1
// when there is none.
int noDelayOfSocket(const std::function<bool(int local, int peer)>& matches) {
  // The engine runs in this process, so its sockets are found by trying the descriptor numbers.
  // Closed descriptors and files fail the first call, listening sockets fail the second because
  // they have no peer, and the first connected match decides.
  for (int fd = 0; fd < 4096; ++fd) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) continue;
    if (!matches(portOf(local), portOf(peer))) continue;
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) != 0) return -1;
    // A set option may be reported as another value than 1, so it is reduced to 0 or 1.
    return value != 0 ? 1 : 0;
  }
  return -1;
}

// Small writes (a site answering in two parts, a prompt) must not wait for the peer's delayed
// acknowledgement, on either hop of a relayed connection.
TEST_F(ProxyPorts, BothSocketsOfARelayedConnectionSendWithoutDelay) {
  bindAll();
  struct Case {
    const char* name;
    std::vector<std::string> sends;
    std::size_t answerBytes;
  };
  const std::string connect = "CONNECT 127.0.0.1:" + std::to_string(target.port()) + " HTTP/1.1\r\n\r\n";
  const std::vector<Case> cases = {
      {"SOCKS5", {fromHex("050100"), socks5ConnectRequestBytes(target.port())}, 12},
      {"HTTP CONNECT", {connect}, sps::kConnectEstablished.size()},
  };
  for (const Case& c : cases) {
    RawClient client(ispPort());
    for (const std::string& bytes : c.sends) client.send(bytes);
    // Once the full answer is in, the upstream connection exists, so both sockets can be found
    // below.
    ASSERT_EQ(client.receive(c.answerBytes).size(), c.answerBytes) << c.name;
    const int port = ispPort();
    const int upstream = ispUpstream.port;
    // The accepted socket has the proxy port as its local port. The test's own client has it as
    // its peer port and does not match.
    EXPECT_EQ(noDelayOfSocket([port](int local, int peer) { return local == port && peer != 0; }), 1)
        << c.name << ": the accepted client socket";
    // Here the upstream's port is the peer port, which picks the engine's end of that connection.
    EXPECT_EQ(noDelayOfSocket([upstream](int, int peer) { return peer == upstream; }), 1)
        << c.name << ": the socket dialled to the upstream";
  }
}

TEST_F(ProxyPorts, NothingRelaysAfterStopUntilBoundAgainAfterRestart) {
  bindAll();
  ASSERT_EQ(runCurl({"--socks5", "127.0.0.1:" + std::to_string(ispPort()), targetUrl("/hello")}).body,
            "hello from target");
  proxyEngine.stop();
  // Stopping empties the entry but keeps it, and the port goes on listening: the client below
  // still connects and gets a reply.
  EXPECT_EQ(proxyEngine.session(ispPort()), Session{});
  EXPECT_NE(runCurl({"--socks5", "127.0.0.1:" + std::to_string(ispPort()), targetUrl("/hello")}).exitCode, 0);
  // A binding made while signed out does not relay either: there is no account.
  ASSERT_EQ(proxyEngine.setPortSession(ispPort(), ispSession(ispUpstream.port)), "");
  RawClient client(ispPort());
  client.send(fromHex("050100"));
  client.receive(2);
  client.send(socks5ConnectRequestBytes(target.port()));
  // Code 1 although a session was just bound: relaying needs an account as well as a binding.
  EXPECT_EQ(hexBytes(client.receiveAll()), hexBytes(reply(1)));
  // Brings the account back. The session bound while signed out then serves without being set
  // again.
  proxyEngine.restart(kUser, kPassword, kSessionId);
  EXPECT_EQ(runCurl({"--socks5", "127.0.0.1:" + std::to_string(ispPort()), targetUrl("/hello")}).body,
            "hello from target");
}

TEST_F(ProxyPorts, PortAlreadyTakenLosesItsEntryAndOthersStillServe) {
  const int taken = freePortRange(1);
  // Holds the port on all IPv4 addresses, so the engine cannot open its own listener there.
  ChildProcess blocker({"microsocks", "-i", "0.0.0.0", "-p", std::to_string(taken)});
  ASSERT_TRUE(waitUntilListening(taken));
  // A non-empty text reports the failure. The entry must not remain, since it would describe a
  // port that the engine does not serve.
  EXPECT_NE(proxyEngine.setPortSession(taken, ispSession(ispUpstream.port)), "");
  EXPECT_FALSE(proxyEngine.session(taken).has_value());
  bindAll();
  EXPECT_EQ(runCurl({"--socks5", "127.0.0.1:" + std::to_string(ispPort()), targetUrl("/hello")}).body,
            "hello from target");
}

EngineSettings shortLinger() {
  EngineSettings settings;
  // Short enough for a test to outlast, yet well above the 100 ms pauses of the slow target.
  settings.halfCloseLinger = std::chrono::milliseconds(600);
  return settings;
}

// Leaves the connection relaying, with the reply consumed. An ASSERT in here ends only this
// helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
void connectThroughSocks5(RawClient& client, int targetPort) {
  client.send(fromHex("050100"));
  ASSERT_EQ(hexBytes(client.receive(2)), "0500");
  client.send(socks5ConnectRequestBytes(targetPort));
  ASSERT_EQ(hexBytes(client.receive(10)), hexBytes(reply(0)));
}

class ShortLingerPorts : public EngineFixture {
 protected:
  // The settings go through the base constructor because the engine is built there; SetUp would be
  // too late to change them.
  ShortLingerPorts() : EngineFixture(shortLinger()) {}
};

// Reads the upload to its end, then answers in small pieces with pauses shorter than the
// linger: a transfer many times longer than the linger, never silent for as long.
void answerSlowlyAfterUpload(int fd, int pieces) {
  char buffer[4096];
  // Ends when recv returns 0, that is, when the client's half-close has come through the relay. If
  // it were not passed on, no download would start.
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
  const std::string piece(1000, 'd');
  for (int i = 0; i < pieces; ++i) {
    // A failed send means the relay has closed the connection, so the remaining pieces are given
    // up.
    if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::close(fd);
}

TEST_F(ShortLingerPorts, HalfClosedUploadThenALongDownloadIsNotCut) {
  HalfCloseSocks5Upstream upstream;
  constexpr int kPieces = 25;  // 2.5 s of download against a 0.6 s linger
  LoopbackServer slowTarget([](int fd) { answerSlowlyAfterUpload(fd, kPieces); });
  ASSERT_EQ(proxyEngine.setPortSession(ispPort(), ispSession(upstream.port())), "");
  RawClient client(ispPort());
  ASSERT_NO_FATAL_FAILURE(connectThroughSocks5(client, slowTarget.port()));
  client.send("upload");
  client.shutdownWrite();
  // 25 pieces of 1000 bytes make 25000. A linger counted from the half-close would cut the
  // transfer after about 0.6 s, so it has to start anew with traffic.
  EXPECT_EQ(client.receiveAll().size(), kPieces * 1000u);
}

TEST_F(ShortLingerPorts, HalfClosedRelayStillEndsWhenTheOtherSideFallsSilent) {
  HalfCloseSocks5Upstream upstream;
  // Declared before the server that refers to it, so it is destroyed after the server.
  std::atomic<bool> released{false};
  // Takes the half-close and then neither answers nor closes (for at most 10 s).
  LoopbackServer silentTarget([&released](int fd) {
    char buffer[256];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    // 200 turns of 50 ms give the 10 s limit; the flag ends the wait earlier.
    for (int i = 0; i < 200 && !released.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::close(fd);
  });
  ASSERT_EQ(proxyEngine.setPortSession(ispPort(), ispSession(upstream.port())), "");
  RawClient client(ispPort());
  ASSERT_NO_FATAL_FAILURE(connectThroughSocks5(client, silentTarget.port()));
  client.shutdownWrite();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(client.receiveAll(5000), "");
  // The target holds its end open for up to 10 s, so a close within 3 s has to come from the
  // engine's 0.6 s linger.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  // Lets the target's handler finish now instead of sitting out the rest of its 10 s.
  released.store(true);
}

}  // namespace
}  // namespace engine::testing
