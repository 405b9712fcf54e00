// Start, second start, refused starts, records and the token, through the C++ API and the C
// entry points.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "Engine.h"
#include "EntryPoints.h"
#include "newProxy/Log.h"
#include "testing/EngineTestPeers.h"
#include "utils/Protocol.h"

namespace engine::testing {
namespace {

// The numbers go in as decimal text, the form a start takes, so a caller can also pass one that
// parses but cannot be used: params(-7, range, 1) carries "-7" as the API port.
StartParams params(int apiPort, int startPort, int portNum) {
  return StartParams{"Quenby", "alice", "pw", std::to_string(apiPort), std::to_string(startPort),
                     std::to_string(portNum), "u42", "127.0.0.1", "http://127.0.0.1:1", "http://127.0.0.1:1", "false"};
}

// The whole text has to be one optional sign followed by digits. Blanks are not trimmed, a second
// sign spoils the number, and 99999999999, which does not fit a 32-bit int, gives 0 instead of
// being clipped. A caller therefore cannot tell "0" from text that failed to parse.
TEST(StartParamsCheck, IntegersAcceptASignAndAnythingElseIsZero) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"9049", 9049}, {"+30000", 30000}, {"-5", -5}, {"abc", 0}, {"", 0}, {" 1", 0}, {"1 ", 0}, {"++1", 0},
      {"99999999999", 0}, {"0", 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(parseStartInteger(text), value) << "'" << text << "'";
}

TEST(StartParamsCheck, RefusedStartsReturnParamsErrorAndTheProcessGoesOn) {
  struct Case {
    const char* name;
    StartParams p;
  };
  // Each helper spoils one field of a set that otherwise parses, so a refusal can be traced to
  // that field.
  auto withUser = [](std::string user) { auto p = params(1, 1, 1); p.user = std::move(user); return p; };
  auto withPassword = [](std::string pw) { auto p = params(1, 1, 1); p.password = std::move(pw); return p; };
  auto withApiPort = [](std::string v) { auto p = params(1, 1, 1); p.apiPort = std::move(v); return p; };
  auto withPortNum = [](std::string v) { auto p = params(1, 1, 1); p.portNum = std::move(v); return p; };
  const std::vector<Case> cases = {{"empty user", withUser("")},
                                   {"empty password", withPassword("")},
                                   {"apiPort abc", withApiPort("abc")},
                                   {"portNum 0", withPortNum("0")}};
  for (const auto& c : cases) {
    // A new engine for each case keeps one refused start from influencing the next.
    Engine engine{EngineSettings{}};
    ::testing::internal::CaptureStdout();
    // Output is captured around this call alone, so the exact comparison below also proves that a
    // refusal prints its one line and nothing more.
    const auto error = engine.start(c.p);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->code, EngineErrorCode::ParamsError) << c.name;
    EXPECT_EQ(out, "Params error\n") << c.name;
    EXPECT_FALSE(engine.running()) << c.name;
  }
}

TEST(StartParamsCheck, CEntryPointReturnsTheParamsErrorCode) {
  const std::string empty;
  const std::string one = "1";
  const int result = StartProxy("Quenby", 6, "alice", 5, empty.data(), 0, one.data(), 1, one.data(), 1, one.data(), 1,
                                "u", 1, "127.0.0.1", 9, "", 0, "", 0, "false", 5);
  EXPECT_EQ(result, QUENBY_START_PARAMS_ERROR);
}

TEST(EngineLifecycle, SecondStartIsRefusedAndLeavesTheRunningEngineAlone) {
  Engine engine{EngineSettings{}};
  const int range = freePortRange(2);
  ASSERT_FALSE(engine.start(params(freePort(), range, 2)).has_value());
  const std::string token = engine.apiToken();
  // The second call gets a free API port and a free range of its own, so its refusal can come only
  // from the engine already running and not from a port clash.
  const auto second = engine.start(params(freePort(), freePortRange(2), 2));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->code, EngineErrorCode::AlreadyStarted);
  // An unchanged token shows that the refused call stopped before it replaced anything a client of
  // the running engine depends on.
  EXPECT_EQ(engine.apiToken(), token);
  EXPECT_TRUE(engine.session(range).has_value());
  EXPECT_TRUE(engine.state().listeningPorts.contains(range + 1));
  // The state above only says that the port listens; this asks the socket itself.
  EXPECT_TRUE(waitUntilListening(range + 1));
}

TEST(EngineLifecycle, RangeGetsEmptyEntriesAndNothingBeyondIt) {
  Engine engine{EngineSettings{}};
  // Six free ports are looked up but five are started, so range + 5 is the first port past the
  // end. With a range at 30000, the ports 30000 to 30004 get entries and 30005 gets none.
  const int range = freePortRange(6);
  ASSERT_FALSE(engine.start(params(freePort(), range, 5)).has_value());
  // An entry that exists but is empty differs from no entry: inside the range the optional holds a
  // default Session, outside it holds nothing.
  for (int p = range; p < range + 5; ++p) EXPECT_EQ(engine.session(p), Session{}) << p;
  EXPECT_FALSE(engine.session(range + 5).has_value());
  EXPECT_FALSE(engine.state().listeningPorts.contains(range + 5));
}

TEST(EngineLifecycle, UnusableApiPortIsReportedAndOpensNothing) {
  // This engine has to stay alive to the end of the test, since it is what holds the API port.
  Engine first{EngineSettings{}};
  const int apiPort = freePort();
  ASSERT_FALSE(first.start(params(apiPort, freePortRange(1), 1)).has_value());
  Engine second{EngineSettings{}};
  const int range = freePortRange(1);
  const auto error = second.start(params(apiPort, range, 1));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, EngineErrorCode::ApiPortUnusable);
  EXPECT_FALSE(second.running());
  // The range was free, so a listener here would mean that the proxy ports had been left open
  // after the API port failed.
  EXPECT_FALSE(second.state().listeningPorts.contains(range));
  // "-7" parses as a number, so it is not turned away as a parameter error like "abc"; it is
  // reported as a port that cannot be used.
  const auto negative = second.start(params(-7, range, 1));
  ASSERT_TRUE(negative.has_value());
  EXPECT_EQ(negative->code, EngineErrorCode::ApiPortUnusable);
}

TEST(EngineLifecycle, TokenIsFreshHexPerStartAndShutdownFreesThePorts) {
  Engine engine{EngineSettings{}};
  const int range = freePortRange(1);
  const int apiPort = freePort();
  ASSERT_FALSE(engine.start(params(apiPort, range, 1)).has_value());
  const std::string token = engine.apiToken();
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  engine.shutdown();
  EXPECT_FALSE(engine.running());
  // The same two ports are taken again at once, so shutdown must have closed its listeners by the
  // time it returns.
  ASSERT_FALSE(engine.start(params(apiPort, range, 1)).has_value()) << "ports were not freed";
  EXPECT_NE(engine.apiToken(), token);
}

TEST(EngineLifecycle, ApiRecordReturnsRecordsAppendedTogetherInOrderAndWaitsOtherwise) {
  Engine engine{EngineSettings{}};
  // The engine is not started here: waiting for records works on its state alone. The call runs on
  // its own thread because it blocks.
  auto waiting = std::async(std::launch::async, [&] { return engine.apiRecord(); });
  // Running into the timeout is the expected result; it proves that the call waits instead of
  // answering with an empty list.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(1500)), std::future_status::timeout);
  // The two records are appended back to back and must arrive in one array, so the waiting call
  // may not hand over the first one the moment it lands.
  engine.state().appendForwardRecord({"30000", "1.1.1.1", "US", "Texas", "i1"}, 100);
  engine.state().appendForwardRecord({"30001", "2.2.2.2", "DE", "Berlin", "i2"}, 100);
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const auto answer = waiting.get();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer,
            R"([{"port":"30000","bind_ip":"1.1.1.1","country":"US","city":"Texas","Isp":"i1"},)"
            R"({"port":"30001","bind_ip":"2.2.2.2","country":"DE","city":"Berlin","Isp":"i2"}])");
  // The records handed over are gone from the queue, so a second call waits again instead of
  // repeating them.
  auto next = std::async(std::launch::async, [&] { return engine.apiRecord(); });
  EXPECT_EQ(next.wait_for(std::chrono::milliseconds(1200)), std::future_status::timeout);
  // Wakes the waiting call, which then returns no value. Without it the test could not end,
  // because the destructor of a std::async future blocks until its task has finished.
  engine.cancelApiRecord();
  ASSERT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(next.get().has_value());
}

// Whether a socket of this machine can listen on the address (on a free port).
bool canListenOn(const std::string& address) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroed, so the port is 0 and the kernel picks a free one; the answer then depends on the
  // address and not on a port in use.
  sockaddr_in6 endpoint{};
  endpoint.sin6_family = AF_INET6;
  // The steps run in order and stop at the first failure. On a machine without IPv6 the socket or
  // the bind fails, and the address counts as unusable.
  const bool listens = fd >= 0 && ::inet_pton(AF_INET6, address.c_str(), &endpoint.sin6_addr) == 1 &&
                       ::bind(fd, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) == 0 &&
                       ::listen(fd, 1) == 0;
  if (fd >= 0) ::close(fd);
  return listens;
}

// "127.0.0.1:P [::1]:P" for the addresses, in their order.
std::string endpointsOf(const std::set<std::string>& addresses, int port) {
  std::string text;
  for (const auto& address : addresses) {
    if (!text.empty()) text += " ";
    // A colon marks an IPv6 address, which needs brackets to keep its own colons apart from the
    // one before the port.
    text += (address.find(':') == std::string::npos ? address : "[" + address + "]") + ":" + std::to_string(port);
  }
  return text;
}

struct ListeningCase {
  const char* name;
  bool lanSharing;
  std::set<std::string> addresses;  // where the kernel listens for each port
  // Text the log must contain in this case.
  const char* says;
};

// With LAN sharing off the API and every proxy port (of the range, and one opened later) listen
// on loopback alone, as the kernel lists its listeners; with it on, on every interface. The log
// names those addresses.
TEST(EngineLifecycle, PortsListenOnLoopbackAloneUnlessLanSharingIsOn) {
  const bool ipv6Loopback = canListenOn("::1");
  const bool ipv6 = canListenOn("::");
  const std::vector<ListeningCase> cases = {
      {"sharing off", false, ipv6Loopback ? std::set<std::string>{"127.0.0.1", "::1"} : std::set<std::string>{"127.0.0.1"},
       "listening on loopback only"},
      {"sharing on", true, {ipv6 ? "::" : "0.0.0.0"}, "listening on every interface"},
  };
  for (const auto& c : cases) {
    EngineSettings settings;
    settings.lanSharing = c.lanSharing;
    Engine engine{settings};
    const int range = freePortRange(2);
    const int apiPort = freePort();
    // Not part of the started range; ensureListening opens it below, to show that a late port
    // follows the same setting.
    const int later = freePort();
    ::testing::internal::CaptureStdout();
    const auto error = engine.start(params(apiPort, range, 2));
    const std::string laterError = engine.ensureListening(later);
    // The capture ends before the first ASSERT, because a failing ASSERT leaves the test at once
    // and would leave standard output captured for the tests after it.
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(error.has_value()) << c.name;
    ASSERT_EQ(laterError, "") << c.name;
    for (const int port : {apiPort, range, range + 1, later}) {
      EXPECT_EQ(listeningAddresses(port), c.addresses) << c.name << ", port " << port;
    }
    EXPECT_NE(log.find(c.says), std::string::npos) << c.name << ": " << log;
    // The newline closes the address list: one further address after the expected ones would break
    // the match.
    EXPECT_NE(log.find("local API listening on " + endpointsOf(c.addresses, apiPort) + "\n"), std::string::npos)
        << c.name << ": " << log;
    for (const int port : {range, later}) {
      EXPECT_NE(log.find("net.Listen: " + endpointsOf(c.addresses, port) + "\n"), std::string::npos)
          << c.name << ": " << log;
    }
  }
}

TEST(EngineLifecycle, StopBeforeStartSetsThePlaceholderFromTheSettings) {
  EngineSettings settings;
  settings.placeholderPassword = "909090";
  Engine engine{settings};
  // Stopping an engine that was not started must still work and replace the account, leaving the
  // user name empty and the placeholder as the password.
  engine.stop();
  EXPECT_EQ(engine.state().account().password, "909090");
  EXPECT_EQ(engine.state().account().username, "");
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

class LimitedEngine : public ::testing::Test {
 protected:
  void startWith(EngineSettings settings) {
    // The engine is built here and not as a plain member, since it takes its settings at
    // construction and they differ from test to test.
    engine = std::make_unique<Engine>(std::move(settings));
    range = freePortRange(1);
    ASSERT_FALSE(engine->start(params(freePort(), range, 1)).has_value());
  }
  std::unique_ptr<Engine> engine;
  int range = 0;
};

TEST_F(LimitedEngine, ConnectionsBeyondTheCapAreClosedWithALogLine) {
  EngineSettings settings;
  settings.maxClientConnections = 2;
  startWith(settings);
  // Both clients stay in scope to the end of the test; if one closed early, the third would fit
  // under the cap.
  RawClient first(range);
  RawClient second(range);
  // The greeting answered proves each held connection was admitted.
  for (RawClient* client : {&first, &second}) {
    // Version 5, one method, no authentication. The answer 0500 picks that method.
    client->send(fromHex("050100"));
    ASSERT_EQ(hexBytes(client->receive(2)), "0500");
  }
  ::testing::internal::CaptureStdout();
  RawClient third(range);
  third.send(fromHex("050100"));
  // An admitted client would read 0500 here. The one over the cap gets no bytes, just the close.
  const std::string answer = third.receiveAll();
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(answer, "");
  EXPECT_NE(log.find("connection limit reached: 2 client connections open"), std::string::npos) << log;
}

// Many connections make no line each: once a period one line tells how many came.
TEST_F(LimitedEngine, ConnectionsAreCountedInASummaryNotLoggedEach) {
  // The process id in the name keeps test runs that share the temporary directory apart.
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("quenby-summary-" + std::to_string(::getpid()) + ".log");
  EngineSettings settings;
  settings.logFile = log.string();
  settings.logSummaryPeriod = std::chrono::seconds(1);
  startWith(settings);
  // One connection after the other: each client is closed at the end of its pass, so the summary
  // has to count arrivals and not connections open at the time.
  for (int i = 0; i < 25; ++i) {
    RawClient client(range);
    client.send(fromHex("050100"));
    ASSERT_EQ(hexBytes(client.receive(2)), "0500");
  }
  std::string text;
  // Rereads the whole file up to 50 times at 100 ms, so it waits at most about 5 s for a line that
  // is due after 1 s and goes on as soon as it appears.
  for (int i = 0; i < 50 && text.find("proxy ports: ") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(log);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The order matters: the engine goes first so that it stops logging, then the output, which is
  // shared by the process, returns to standard output, and after that the file can be removed.
  // Later tests would otherwise log to the deleted file.
  engine.reset();
  logToStandardOutput();
  std::filesystem::remove(log);
  EXPECT_NE(text.find("proxy ports: 25 connections accepted, 0 refused in the last 1 s"), std::string::npos) << text;
  EXPECT_EQ(text.find("listen.Accept"), std::string::npos) << text;
  // Also catches lines for single connections that are worded differently from the one searched
  // for above.
  EXPECT_LT(text.size(), 2000u) << text;
}

TEST_F(LimitedEngine, SilentClientIsClosedAtTheHandshakeDeadline) {
  EngineSettings settings;
  settings.handshakeDeadline = std::chrono::seconds(1);
  startWith(settings);
  RawClient silent(range);
  // Needed because a client that failed to connect would read nothing either and pass the next
  // check for the wrong reason.
  ASSERT_TRUE(silent.connected());
  EXPECT_EQ(silent.receiveAll(15000), "");
  // Stops one step later, after the method was agreed, to show that the deadline still runs while
  // the request is awaited.
  RawClient halfway(range);
  halfway.send(fromHex("050100"));
  EXPECT_EQ(hexBytes(halfway.receive(2)), "0500");
  // The request never comes: the connection closes (a SOCKS5 client reads no text).
  EXPECT_EQ(halfway.receiveAll(15000), "");
}

// Connects, sends opening, then one more byte every 200 ms (answers are read and dropped)
// until the engine closes the connection; false when it is still open after 8 s.
bool closedWhileDripping(int port, const std::string& opening, char drip) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A connect or first send that fails counts as closed, and the loop is skipped.
  bool closed = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::send(fd, opening.data(), opening.size(), MSG_NOSIGNAL) < 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (!closed && std::chrono::steady_clock::now() < until) {
    pollfd readable{fd, POLLIN, 0};
    // The poll is also the pause between drips: 200 ms without an answer lead to one more byte.
    // When something is readable, 0 from recv means a close and a negative value a reset, and both
    // end the loop.
    if (::poll(&readable, 1, 200) > 0) {
      char answer[512];
      closed = ::recv(fd, answer, sizeof answer, 0) <= 0;
      continue;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would end the
    // whole test process.
    closed = ::send(fd, &drip, 1, MSG_NOSIGNAL) < 0;
  }
  ::close(fd);
  return closed;
}

// A handshake has one deadline: a client that drips its bytes just inside the deadline of
// each read cannot keep the connection for minutes.
TEST_F(LimitedEngine, AHandshakeDrippedByteByByteEndsAtItsDeadline) {
  EngineSettings settings;
  settings.handshakeDeadline = std::chrono::seconds(1);
  startWith(settings);
  struct Case {
    const char* name;
    std::string opening;
    char drip;
  };
  // None of these openings can complete while the helper watches. The greeting announces 255
  // methods, which at 200 ms a byte take 51 s, the name is just as long, and the HTTP head does
  // not reach its blank line. A close within 8 s therefore comes from the 1 s deadline, although a
  // byte arrives five times within it.
  const std::vector<Case> cases = {
      {"SOCKS5 greeting of 255 methods", fromHex("05ff"), '\x02'},
      {"SOCKS5 request for a 255-byte name", fromHex("050100") + fromHex("050100" "03ff"), 'h'},
      {"HTTP head", "GET http://h/ HTTP/1.1\r\n", 'X'},
  };
  for (const Case& c : cases) EXPECT_TRUE(closedWhileDripping(range, c.opening, c.drip)) << c.name;
}

// The whole handshake shares one deadline: a greeting and a request, each quick enough on its
// own, do not get one each.
TEST_F(LimitedEngine, TheWholeHandshakeRunsUnderOneDeadline) {
  EngineSettings settings;
  settings.handshakeDeadline = std::chrono::seconds(1);
  startWith(settings);
  RawClient client(range);
  // Announces one method but holds it back. The greeting is complete after 0.7 s and the request
  // after another 0.9 s, each inside 1 s, while together they take 1.6 s. With a deadline for each
  // part this client would get through.
  client.send(fromHex("0501"));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  client.send(fromHex("00"));
  ASSERT_EQ(hexBytes(client.receive(2)), "0500");
  client.send(fromHex("05010001"));
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  // Past the deadline: the connection is closed without a reply (the port is not bound, so a
  // request that got through would be answered with a refusal).
  client.send(fromHex("7f0000010050"));
  EXPECT_EQ(client.receiveAll(3000), "");
}

TEST_F(LimitedEngine, DebugLinesMaskTheUpstreamUserName) {
  startWith(EngineSettings{});
  // Setting debug to "true" in the stored account switches on the lines this test looks at.
  engine->state().storeAccount({.username = "alice", .password = "pw-secret", .session = "u42", .flavourCode = "Quenby",
                                 .server = "127.0.0.1", .resDomain = "", .loginDomain = "", .debug = "true"});
  ASSERT_EQ(engine->setPortSession(range, Session{"a1b2", "s9", "US", "Texas", "u42", "21600", "127.0.0.1", 1, "1", ""}), "");
  ::testing::internal::CaptureStdout();
  {
    RawClient client(range);
    client.send(fromHex("050100"));
    client.receive(2);
    client.send(socks5ConnectRequestBytes(80));
    // Reads until the engine closes, so the dial has been tried before the captured log is taken.
    client.receiveAll();
  }
  const std::string log = ::testing::internal::GetCapturedStdout();
  // Checked first: without a dial line in the log, the three searches for hidden values would
  // succeed on empty text.
  EXPECT_NE(log.find("[dial 127.0.0.1:1"), std::string::npos) << log;
  EXPECT_EQ(log.find("alice-US"), std::string::npos) << log;
  EXPECT_EQ(log.find("pw-secret"), std::string::npos) << log;
  EXPECT_EQ(log.find("u42"), std::string::npos) << log;
}

}  // namespace
}  // namespace engine::testing
