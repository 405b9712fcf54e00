// Bindings checked before the answer, against microsocks holding one exact user name and
// loopback probe targets.
#include "testing/EngineHarness.h"
#include "testing/LoopbackPeers.h"
#include "testing/MicrosocksProcess.h"
#include "testing/TestHttpServer.h"

#include "CheckedBinding.h"

#include "BdCipher.h"
#include "struct/UpstreamUserName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace engine::api {
namespace {

using engine::testing::EchoServer;
using engine::testing::EngineHarness;
using engine::testing::MicrosocksProcess;
using engine::testing::processLoopbackAddress;
using engine::testing::SilentServer;
using engine::testing::SlowPageServer;
using engine::testing::TestHttpServer;

// kArea goes into the form as one value, while the user names below carry its halves, US and CA,
// as separate fields; change them together.
constexpr const char* kArea = "US-CA";
constexpr const char* kSessionId = "sess-7f3a";
constexpr const char* kExitIp = "9.9.9.9";

// The user name a checking connection has to present. It repeats the values of ispForm, so
// microsocks accepts the check only if the engine builds the very same name from the form. Passing
// another sessionId gives an upstream that differs in that one field.
std::string ispCheckName(const std::string& sessionId = kSessionId) {
  sps::UpstreamFields fields{"SN1", "srv", "US", "CA", sessionId, "21600", kExitIp, "1"};
  return sps::UpstreamUserName(EngineHarness::kUser, fields, true);
}

// Same fields as ispCheckName, but with false as the last argument. An upstream holding this name
// serves relayed traffic and not the check, which is why the bindings that use it are posted with
// sync set to 0.
std::string ispRelayName() {
  sps::UpstreamFields fields{"SN1", "srv", "US", "CA", kSessionId, "21600", kExitIp, "1"};
  return sps::UpstreamUserName(EngineHarness::kUser, fields, false);
}

// sn, server and forward are sent enciphered, the other fields as plain text. extra is appended at
// the end and serves the tests for keys that are not listed here, such as sync, check_id or
// check_type.
client::FormFields ispForm(const EngineHarness& harness, int port, std::uint16_t upstreamPort,
                           client::FormFields extra = {}) {
  client::FormFields fields = {{"sn", harness.enc("SN1")},
                               {"server", harness.enc("srv")},
                               {"port", std::to_string(port)},
                               {"area", kArea},
                               {"session_id", kSessionId},
                               {"ip", kExitIp},
                               {"forward", harness.enc("127.0.0.1:" + std::to_string(upstreamPort))}};
  fields.insert(fields.end(), extra.begin(), extra.end());
  return fields;
}

// The probe target listens on port 443 of an address of this process (binding it needs root).
std::optional<EchoServer> probeTargetOn443(const std::string& address) {
  // A constructor that throws, for want of root or because the address is taken, becomes nullopt,
  // which the tests turn into a skip instead of a failure.
  try {
    return std::make_optional<EchoServer>(address, 443);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The two upstreams differ only in the session id within the name they accept. The good binding
// has to come first: the last expectation needs a line already on the port to show that the
// refused one did not replace it.
TEST(SyncIspBinding, BindsWithTheExactCheckNameAndRefusesAnother) {
  const auto probeHost = processLoopbackAddress(1);
  auto probe = probeTargetOn443(probeHost);
  if (!probe) GTEST_SKIP() << "cannot listen on " << probeHost << ":443 (needs root)";
  EngineHarness harness(probeHost);
  MicrosocksProcess right(ispCheckName(), EngineHarness::kPassword);
  MicrosocksProcess wrong(ispCheckName("other-session"), EngineHarness::kPassword);
  // Both processes must be up, otherwise a connection refused by a dead upstream would pass for a
  // rejected user name.
  ASSERT_TRUE(right.running() && wrong.running());
  const int port = harness.proxyPort();

  auto bound = harness.brindleJson(harness.post("/api/set_port_session", ispForm(harness, port, right.port())));
  EXPECT_EQ(bound.at("code").as_int64(), 0);
  EXPECT_EQ(bound.at("msg").as_string(), "OK");
  // forward_ip comes back enciphered, so it is decoded with the engine's own key before it is
  // compared.
  const std::string forwardIp(bound.at("data").as_object().at("forward_ip").as_string());
  EXPECT_EQ(brindle::BdDecode(forwardIp, harness.engine().settings().cipher.key), "127.0.0.1");
  EXPECT_TRUE(probe->waitForAccepted(1));
  // The wait allows for an accept that is counted a little late; the equality then catches a check
  // that connected to the probe more than once.
  EXPECT_EQ(probe->accepted(), 1u);
  auto session = harness.engine().session(port);
  ASSERT_TRUE(session && session->isBound());
  EXPECT_EQ(session->Sn, "SN1");
  EXPECT_EQ(session->Country, "US");
  EXPECT_EQ(session->City, "CA");
  EXPECT_EQ(session->ForwardPort, right.port());

  auto refused = harness.brindleJson(harness.post("/api/set_port_session", ispForm(harness, port, wrong.port())));
  EXPECT_EQ(refused.at("code").as_int64(), -1);
  const std::string msg(refused.at("msg").as_string());
  // "RefreshUserSn failed: " is 22 characters long, so a greater size means that a reason follows
  // the prefix.
  EXPECT_TRUE(msg.starts_with("RefreshUserSn failed: ") && msg.size() > 22) << msg;
  // A line that fails its check replaces nothing: the port keeps the line that passed.
  EXPECT_EQ(harness.engine().session(port)->ForwardPort, right.port());
}

TEST(SyncStaticBinding, ChecksWithTheStaticCheckName) {
  const auto probeHost = processLoopbackAddress(1);
  auto probe = probeTargetOn443(probeHost);
  if (!probe) GTEST_SKIP() << "cannot listen on " << probeHost << ":443 (needs root)";
  EngineHarness harness(probeHost);
  // The form below sends neither sn nor server, yet the expected name holds "static" and an empty
  // server, and the single area JP stands in both the country and the city place.
  sps::UpstreamFields fields{"static", "", "JP", "JP", "s-static", "86400", "1.1.1.1", "1"};
  MicrosocksProcess right(sps::UpstreamUserName(EngineHarness::kUser, fields, true), EngineHarness::kPassword);
  // This upstream knows the bare user name without any fields, so a check that succeeds against it
  // would mean the fields were not sent.
  MicrosocksProcess wrong(EngineHarness::kUser, EngineHarness::kPassword);
  auto form = [&](std::uint16_t upstream) {
    return client::FormFields{{"port", std::to_string(harness.proxyPort())}, {"area", "JP"},
                              {"session_id", "s-static"}, {"ip", "1.1.1.1"},
                              {"forward", harness.enc("127.0.0.1:" + std::to_string(upstream))}};
  };
  auto ok = harness.brindleJson(harness.post("/api/set_static_port", form(right.port())));
  EXPECT_EQ(ok.at("code").as_int64(), 0);
  EXPECT_EQ(ok.at("msg").as_string(), "OK");
  EXPECT_EQ(harness.engine().session(harness.proxyPort())->Sn, "static");
  auto failed = harness.brindleJson(harness.post("/api/set_static_port", form(wrong.port())));
  EXPECT_EQ(failed.at("code").as_int64(), -1);
  // The static route answers a failed check with this fixed text, where the ISP route adds the
  // reason after its prefix.
  EXPECT_EQ(failed.at("msg").as_string(), "newProxy failed");
  EXPECT_EQ(harness.engine().session(harness.proxyPort())->ForwardPort, right.port()) << "the IP that passed stays";
}

TEST(AccurateIspBinding, JudgesTheFinalReplyThroughTheLine) {
  // Replies through the line come from microsocks's outgoing address; direct ones do not.
  const auto proxiedFrom = processLoopbackAddress(9);
  std::optional<TestHttpServer> ok, chain, forbidden;
  try {
    ok.emplace(std::nullopt, processLoopbackAddress(2), 80);
    chain.emplace(std::nullopt, processLoopbackAddress(3), 80);
    forbidden.emplace(std::nullopt, processLoopbackAddress(4), 80);
  } catch (const std::exception&) {
    GTEST_SKIP() << "cannot listen on port 80 of a loopback address (needs root)";
  }
  ok->on("/", [](auto&) { return TestHttpServer::reply(200, "fine"); });
  chain->on("/", [](auto&) { return TestHttpServer::reply(302, {}, {{"Location", "/step"}}); });
  chain->on("/step", [](auto&) { return TestHttpServer::reply(302, {}, {{"Location", "/end"}}); });
  chain->on("/end", [](auto&) { return TestHttpServer::reply(200, "end"); });
  // A direct request gets 200 and one that arrives from the upstream's outgoing address gets 403.
  // The target thus passes the direct look and fails through the line, which shows that the reply
  // through the line decides.
  forbidden->on("/", [proxiedFrom](const TestHttpServer::Request&, const std::string& peer) {
    return TestHttpServer::reply(peer == proxiedFrom ? 403 : 200);
  });
  for (auto* server : {&ok, &chain, &forbidden}) (*server)->start();

  EngineHarness harness;
  MicrosocksProcess upstream(ispCheckName(), EngineHarness::kPassword, proxiedFrom);
  // The last case repeats the domain of the first, which passes, and leaves out only the protocol,
  // so its 101 comes from the empty protocol and not from the target. The chain case ends in 200
  // after two redirects, which is why it is expected to pass.
  struct Case {
    std::string protocol, domain;
    int code;
    std::string msg;
  } cases[] = {
      {"http://", processLoopbackAddress(2), 0, "OK"},
      {"http://", processLoopbackAddress(3), 0, "OK"},
      {"http://", processLoopbackAddress(4), -1, "RefreshUserSn failed: 403 Forbidden"},
      {"", processLoopbackAddress(2), 101, "Local domain name detection failed"},
  };
  for (const auto& c : cases) {
    auto reply = harness.brindleJson(harness.post(
        "/api/set_port_session", ispForm(harness, harness.proxyPort(), upstream.port(),
                                         {{"check_type", "1"}, {"protocol", c.protocol}, {"domain", c.domain}})));
    EXPECT_EQ(reply.at("code").as_int64(), c.code) << c.protocol << c.domain;
    EXPECT_EQ(reply.at("msg").as_string(), c.msg) << c.protocol << c.domain;
  }
  // Three paths asked for twice make 6; a check that stopped at the first redirect would leave 2.
  EXPECT_EQ(chain->requests().size(), 6u);  // the whole chain, once direct and once through the line
}

// The accurate check judges a target by its status: a page that is large and comes slowly (64
// MiB at 160 KiB/s, far past the 15 s of each request and the 8 MiB a body may hold) is a
// working target as soon as its head is in, directly and through the line alike.
TEST(AccurateIspBinding, ATargetStreamingALargePageSlowlyPasses) {
  std::optional<SlowPageServer> page;
  try {
    page.emplace(processLoopbackAddress(5), 80);
  } catch (const std::exception&) {
    GTEST_SKIP() << "cannot listen on port 80 of a loopback address (needs root)";
  }
  EngineHarness harness;
  // No outgoing address is given here, since this page is served alike to both callers and does
  // not look at the peer.
  MicrosocksProcess upstream(ispCheckName(), EngineHarness::kPassword);
  auto reply = harness.brindleJson(harness.post(
      "/api/set_port_session", ispForm(harness, harness.proxyPort(), upstream.port(),
                                       {{"check_type", "1"}, {"protocol", "http://"}, {"domain", processLoopbackAddress(5)}})));
  EXPECT_EQ(reply.at("code").as_int64(), 0);
  EXPECT_EQ(reply.at("msg").as_string(), "OK");
  // Both GETs (direct, then through the line) closed without waiting for the page.
  for (int i = 0; i < 100 && page->closedEarly() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The server may notice a closed connection with some delay, so the loop above polls for up to
  // 100 * 50 ms = 5 s. That is far less than the roughly 410 s the whole page would take.
  EXPECT_EQ(page->closedEarly(), 2u);
}

// Three ports are in play: one whose check hangs, one that is bound meanwhile, and one that relays
// meanwhile. The relaying port is bound before the hang begins, so that only its traffic is tested
// during it.
TEST(SyncIspBinding, AHangingCheckDelaysNoOtherPort) {
  const auto probeHost = processLoopbackAddress(1);
  auto probe = probeTargetOn443(probeHost);
  if (!probe) GTEST_SKIP() << "cannot listen on " << probeHost << ":443 (needs root)";
  EngineHarness harness(probeHost);
  // Accepts the connection and sends nothing until release(), which keeps the check waiting for as
  // long as the test needs.
  SilentServer hanging;
  MicrosocksProcess upstream(ispCheckName(), EngineHarness::kPassword);
  const int otherPort = engine::testing::freeLoopbackPort();

  TestHttpServer target;
  target.on("/hello", [](auto&) { return TestHttpServer::reply(200, "hello"); });
  target.start();
  MicrosocksProcess relayUpstream(ispRelayName(), EngineHarness::kPassword);
  const int relayPort = engine::testing::freeLoopbackPort();
  auto relayBinding = harness.brindleJson(harness.post(
      "/api/set_port_session", ispForm(harness, relayPort, relayUpstream.port(), {{"sync", "0"}})));
  ASSERT_EQ(relayBinding.at("code").as_int64(), 0);

  // launch::async puts the request on its own thread; a deferred task would not start until it was
  // waited for, and the hanging check would never begin.
  auto pending = std::async(std::launch::async, [&] {
    return harness.post("/api/set_port_session", ispForm(harness, harness.proxyPort(), hanging.port()));
  });
  // Without this wait the other binding could be answered before the first check had reached its
  // upstream, and the test would pass without any overlap.
  ASSERT_TRUE(hanging.waitForAccepted(1, std::chrono::seconds(5))) << "the first check never reached its upstream";
  ASSERT_EQ(hanging.accepted(), 1u);

  auto other = harness.brindleJson(harness.post("/api/set_port_session", ispForm(harness, otherPort, upstream.port())));
  EXPECT_EQ(other.at("code").as_int64(), 0);
  // A relay through a third port runs meanwhile too.
  auto relayed = engine::testing::runCommand("curl -s -m 15 --socks5-hostname 127.0.0.1:" + std::to_string(relayPort) +
                                             " " + target.baseUrl() + "/hello");
  EXPECT_EQ(relayed.output, "hello");
  // A wait of zero seconds just asks for the state: timeout means the first request is still open
  // after both the other binding and the relay have finished.
  EXPECT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the other port answered only after the hanging check ended";

  // Letting go of the connection ends the hang, and the check then fails because no usable
  // upstream answered. This comes before the wait below, which would otherwise depend on the
  // engine's own deadline.
  hanging.release();
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto first = harness.brindleJson(pending.get());
  EXPECT_EQ(first.at("code").as_int64(), -1);
}

TEST(SyncIspBinding, FreeingThePortEndsTheCheckUnderWayAndBindsNothing) {
  EngineHarness harness;
  SilentServer hanging;
  const int port = harness.proxyPort();
  auto pending = std::async(std::launch::async, [&] {
    return harness.post("/api/set_port_session", ispForm(harness, port, hanging.port()));
  });
  // Polls for up to 1000 * 5 ms = 5 s. The free has to arrive while the check is under way, or it
  // would find nothing to end.
  for (int i = 0; i < 1000 && hanging.accepted() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(hanging.accepted(), 1u) << "the check never reached its upstream";

  auto freed = EngineHarness::plainJson(harness.post("/api/del_port_session", {{"port", std::to_string(port)}}));
  EXPECT_EQ(freed.at("code").as_int64(), 0);
  // The upstream would hold the check until its connect deadline (10 s).
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the check went on after the free";
  // An answer within 5 s lies well below the 10 s deadline, so it was the free that ended the
  // check; the message tells a freed port from a stopped check.
  auto refused = harness.brindleJson(pending.get());
  EXPECT_EQ(refused.at("code").as_int64(), -1);
  EXPECT_EQ(refused.at("msg").as_string(), kFreedDuringCheck);
  const auto session = harness.engine().session(port);
  // The port may have no session at all or one that is not bound; both count as nothing stored.
  EXPECT_FALSE(session && session->isBound());
  // Released last, so the upstream stayed silent throughout and cannot be what ended the check.
  hanging.release();
}

// A port that relays a line through the stand-in upstream and answers curl.
struct RelayingPort {
  // Binds with sync 0 because the upstream holds the relay name, which a check would not present.
  // EXPECT is used since GoogleTest's ASSERT returns from the function and cannot be used in a
  // constructor.
  explicit RelayingPort(EngineHarness& harness) : harness(harness) {
    target.on("/hello", [](auto&) { return TestHttpServer::reply(200, "hello"); });
    target.start();
    auto bound = harness.brindleJson(
        harness.post("/api/set_port_session", ispForm(harness, port, upstream.port(), {{"sync", "0"}})));
    EXPECT_EQ(bound.at("code").as_int64(), 0);
  }
  // --socks5-hostname sends the host name to the proxy unresolved, and -m 15 bounds the call, so a
  // dead line gives output other than "hello" instead of a hang.
  std::string relayed() const {
    return engine::testing::runCommand("curl -s -m 15 --socks5-hostname 127.0.0.1:" + std::to_string(port) + " " +
                                       target.baseUrl() + "/hello")
        .output;
  }
  // Members are initialized in the order they are declared: port reads harness in its initializer
  // and must stay below it, and target and upstream exist before the constructor's body uses them.
  EngineHarness& harness;
  TestHttpServer target;
  MicrosocksProcess upstream{ispRelayName(), EngineHarness::kPassword};
  int port = harness.proxyPort();
};

TEST(SyncIspBinding, StoppingTheCheckUnderWayKeepsThePortsSessionRelaying) {
  EngineHarness harness;
  RelayingPort relaying(harness);
  // Shows that the line works before the check starts, so that a failure at the end can be put
  // down to the stop.
  ASSERT_EQ(relaying.relayed(), "hello");
  SilentServer hanging;
  auto pending = std::async(std::launch::async, [&] {
    return harness.post("/api/set_port_session", ispForm(harness, relaying.port, hanging.port()));
  });
  ASSERT_TRUE(hanging.waitForAccepted(1, std::chrono::seconds(5))) << "the check never reached its upstream";

  // No check_id is sent, so the stop names just the port.
  auto stopped = EngineHarness::plainJson(harness.post("/api/stop_port_check", {{"port", std::to_string(relaying.port)}}));
  EXPECT_EQ(stopped.at("code").as_int64(), 0);
  EXPECT_EQ(stopped.at("msg").as_string(), "OK");
  // The upstream would hold the check until its connect deadline (10 s).
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the check went on after the stop";
  auto refused = harness.brindleJson(pending.get());
  EXPECT_EQ(refused.at("code").as_int64(), -1);
  EXPECT_EQ(refused.at("msg").as_string(), kStoppedDuringCheck);
  // The session still points at the first upstream, not at the hanging one, and the relay below
  // shows that it also carries traffic.
  EXPECT_EQ(harness.engine().session(relaying.port)->ForwardPort, relaying.upstream.port());
  EXPECT_EQ(relaying.relayed(), "hello") << "the port lost the session it relayed before the check";
  hanging.release();
}

// Two bindings of one port under way, each check named by its caller: a stop that names one
// ends that check alone, and the other goes on until a stop names it.
TEST(SyncIspBinding, AStopNamingACheckEndsThatCheckAlone) {
  EngineHarness harness;
  RelayingPort relaying(harness);
  SilentServer first, second;
  const auto bind = [&](const SilentServer& upstream, const char* checkId) {
    // The lambda outlives the call to bind, so checkId is copied; it points at a literal. upstream
    // refers to the caller's server, which is declared before the futures and so outlives them.
    return std::async(std::launch::async, [&harness, &relaying, &upstream, checkId] {
      return harness.post("/api/set_port_session",
                          ispForm(harness, relaying.port, upstream.port(), {{"check_id", checkId}}));
    });
  };
  auto named7 = bind(first, "7");
  auto named8 = bind(second, "8");
  ASSERT_TRUE(first.waitForAccepted(1, std::chrono::seconds(5))) << "the first check never reached its upstream";
  // Both checks must be under way before the marks are read and the first stop is sent, or the
  // stop naming 7 could not show what it does to a running check 8.
  ASSERT_TRUE(second.waitForAccepted(1, std::chrono::seconds(5))) << "the second check never reached its upstream";
  const auto stop = [&](const char* checkId) {
    return EngineHarness::plainJson(
        harness.post("/api/stop_port_check", {{"port", std::to_string(relaying.port)}, {"check_id", checkId}}));
  };

  // A check ends at its next look once its marks have moved, and stores nothing then: marks of
  // check 8 that stay as they were through the stop naming 7 keep it going, however long it takes
  // to look.
  auto& state = harness.engine().state();
  // Taken before the stop naming 7 and compared right after it. Comparing marks needs no waiting,
  // whereas watching whether check 8 is still running would depend on when it next looks.
  const auto marks8 = state.checkMarksOf(relaying.port, "8");
  EXPECT_EQ(stop("7").at("code").as_int64(), 0);
  EXPECT_EQ(state.checkMarksOf(relaying.port, "8"), marks8) << "a stop naming 7 reached check 8";
  ASSERT_EQ(named7.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the named check went on";
  EXPECT_EQ(harness.brindleJson(named7.get()).at("msg").as_string(), kStoppedDuringCheck);
  EXPECT_EQ(stop("8").at("code").as_int64(), 0);
  ASSERT_EQ(named8.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the second check went on";
  // Check 8 answers as stopped only after its own stop, so it had neither ended nor bound anything
  // before that.
  EXPECT_EQ(harness.brindleJson(named8.get()).at("msg").as_string(), kStoppedDuringCheck);
  EXPECT_EQ(relaying.relayed(), "hello") << "the port lost the session it relayed before the checks";
  first.release();
  second.release();
}

// Covers a stop on both sides of a check: before one starts and after one has stored its line. The
// probe on port 443 is needed because the binding in between runs a real check that must pass.
TEST(SyncIspBinding, AStopWithNoCheckUnderWayChangesNothing) {
  const auto probeHost = processLoopbackAddress(1);
  auto probe = probeTargetOn443(probeHost);
  if (!probe) GTEST_SKIP() << "cannot listen on " << probeHost << ":443 (needs root)";
  EngineHarness harness(probeHost);
  RelayingPort relaying(harness);
  const auto stop = [&] {
    return EngineHarness::plainJson(harness.post("/api/stop_port_check", {{"port", std::to_string(relaying.port)}}));
  };
  // A stop that finds no check still answers with code 0, so a caller need not know whether one is
  // running.
  EXPECT_EQ(stop().at("code").as_int64(), 0);
  EXPECT_EQ(relaying.relayed(), "hello");

  // The stop came before this binding's check started: the check runs its course and binds.
  MicrosocksProcess right(ispCheckName(), EngineHarness::kPassword);
  // Posted without sync 0, so this binding is checked, and against an upstream that holds the
  // check name. A stop remembered from before would make it fail here.
  auto bound = harness.brindleJson(harness.post("/api/set_port_session", ispForm(harness, relaying.port, right.port())));
  EXPECT_EQ(bound.at("code").as_int64(), 0);
  EXPECT_EQ(bound.at("msg").as_string(), "OK");
  EXPECT_EQ(stop().at("code").as_int64(), 0);
  EXPECT_EQ(harness.engine().session(relaying.port)->ForwardPort, right.port()) << "a stop after the store undid it";
}

}  // namespace
}  // namespace engine::api
