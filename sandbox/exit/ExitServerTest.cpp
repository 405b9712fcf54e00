/*
 * Starts real exits on loopback and logs in through them with the engine's SOCKS5 client, its HTTP
 * client and curl, then compares what came back with what the exit logged. The exit works on its
 * own threads, while the clients and the small target server are coroutines on the test's
 * io_context. The fixture's exit has two accounts, a record file and one probe host; tests that
 * need other options put their own exit in its place.
 */
#include "ExitServer.h"
#include "ProbeStandIn.h"

#include "newProxy/client/Dialer.h"
#include "newProxy/client/HttpClient.h"
#include "testing/Loopback.h"
#include "testing/RunAsync.h"
#include "utils/Socks5Client.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace sandbox {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using engine::sps::testing::runAsync;

// Compared byte for byte with what arrives through the exit, so the relay may neither add nor lose
// anything.
constexpr std::string_view kResponse = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
const std::string kIspUser = "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1";

// A loopback HTTP server that answers every request with "hello" and closes.
asio::awaitable<void> serveHttp(tcp::acceptor& listener) {
  // Serves one connection at a time. The peer socket is destroyed at the end of each round, and
  // that close is what lets the client's read to the end finish.
  for (;;) {
    auto [acceptError, peer] = co_await listener.async_accept(asio::as_tuple(asio::use_awaitable));
    if (acceptError) co_return;
    std::string head;
    char chunk[4096];
    // The request head may arrive in several pieces, so the search covers all that has been read
    // so far.
    while (head.find("\r\n\r\n") == std::string::npos) {
      auto [readError, got] = co_await peer.async_read_some(asio::buffer(chunk), asio::as_tuple(asio::use_awaitable));
      head.append(chunk, got);
      if (readError) break;
    }
    // The error is taken as a value and ignored, so a client that has already gone does not end
    // the loop.
    co_await asio::async_write(peer, asio::buffer(kResponse), asio::as_tuple(asio::use_awaitable));
  }
}

struct Fetch {
  std::string error;
  std::string response;
};

// The strings are taken by value because the coroutine may outlive the caller's temporaries;
// references would dangle after the first suspension.
asio::awaitable<Fetch> fetchThroughExit(std::string exit, std::string user, std::string password, std::string target) {
  auto dial = co_await engine::sps::socks5Connect(exit, user, password, target);
  Fetch fetch;
  fetch.error = dial.error;
  // A refused login or failed connect leaves no socket; the caller sees the error and an empty
  // response.
  if (!dial.socket) co_return fetch;
  const std::string request = "GET / HTTP/1.1\r\nHost: " + target + "\r\n\r\n";
  co_await asio::async_write(*dial.socket, asio::buffer(request), asio::use_awaitable);
  const auto rest = co_await engine::sps::testing::readToEnd(*dial.socket);
  // Bytes the dial read beyond the handshake come before the rest of the stream.
  fetch.response = dial.leftover + rest;
  co_return fetch;
}

std::string uniqueTempPath(const std::string& name) {
  return ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
}

class ExitServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The exit appends to its record, so a file left by an aborted run would spoil the line
    // counts.
    std::remove(recordPath.c_str());
    ExitOptions options;
    options.accounts = {{"alice", "pw-a"}, {"bob", "pw-b"}};
    options.recordFile = recordPath;
    options.probeHosts = {"probe.example"};
    auto started = ExitServer::start(std::move(options));
    ASSERT_TRUE(started.server) << started.error;
    exit = std::move(started.server);
    // Only queued here: the target answers while something runs io, as each fetch does.
    asio::co_spawn(io, serveHttp(target), asio::detached);
  }
  void TearDown() override { std::remove(recordPath.c_str()); }

  Fetch fetch(const std::string& user, const std::string& password, const std::string& to = {}) {
    // The address is asked for on each call, so a test that replaces the exit reaches the new one.
    return runAsync(io, fetchThroughExit(exit->address(), user, password, to.empty() ? targetAddress : to));
  }

  // Each test process has its own files: CTest runs the cases side by side.
  const std::string recordPath = uniqueTempPath("exit-logins.jsonl");
  // Declared before the acceptor built on it and so destroyed after it.
  asio::io_context io;
  tcp::acceptor target = engine::sps::testing::loopbackListener(io);
  const std::string targetAddress = engine::sps::testing::addressOf(target);
  std::unique_ptr<ExitServer> exit;
};

TEST_F(ExitServerTest, AcceptsOnlyTheAccountsFormsAndPasswords) {
  struct Case {
    std::string user;
    std::string password;
    bool accepted;
  };
  // The first five rows are good, among them bob's with an empty city. The others each break one
  // thing: another account's password, a trailing blank, an ending other than 1 or AUTH, a static
  // form without its IP, an unknown account, a bare account name, and no credentials at all.
  const Case cases[] = {
      {kIspUser, "pw-a", true},
      {"alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-AUTH", "pw-a", true},
      {"alice-static-US-u42-86400-203.0.113.5-1", "pw-a", true},
      {"alice-static-US-u42-86400-203.0.113.5-AUTH", "pw-a", true},
      {"bob-US--a1b2-s9-u42-21600-203.0.113.5-1", "pw-b", true},
      {kIspUser, "pw-b", false},
      {kIspUser, "pw-a ", false},
      {"alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-2", "pw-a", false},
      {"alice-static-US-u42-86400-1", "pw-a", false},
      {"carol-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1", "pw-a", false},
      {"alice", "pw-a", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    const auto result = fetch(c.user, c.password);
    if (c.accepted) {
      EXPECT_EQ(result.error, "") << c.user;
      EXPECT_EQ(result.response, kResponse) << c.user;
    } else {
      EXPECT_NE(result.error, "") << c.user;
    }
  }
  const auto logins = exit->log().logins();
  // Twelve cases give eleven logins. The one without a user name must stay last, because the loop
  // below pairs logins and cases by index.
  ASSERT_EQ(logins.size(), std::size(cases) - 1);  // the client without a user name never logs in
  for (std::size_t i = 0; i < logins.size(); ++i) {
    EXPECT_EQ(logins[i].userName, cases[i].user);
    EXPECT_EQ(logins[i].accepted, cases[i].accepted) << cases[i].user;
    // A refused client gets no further than the login, so there is no target to record.
    EXPECT_EQ(logins[i].target, cases[i].accepted ? targetAddress : "") << cases[i].user;
  }
}

TEST_F(ExitServerTest, DelayedLoginsAreAnsweredLateButStillRelay) {
  exit->delayLogins(std::chrono::milliseconds(400));
  const auto start = std::chrono::steady_clock::now();
  // The clock started before the dial, so the 400 ms include the login; the full response shows
  // that the delay did not break the relay.
  const auto slow = fetch(kIspUser, "pw-a");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  EXPECT_EQ(slow.response, kResponse) << slow.error;
  // A refused login is not held back.
  const auto refusedStart = std::chrono::steady_clock::now();
  // The delay is still set here, so finishing in under 400 ms shows that it applies to accepted
  // logins only.
  EXPECT_NE(fetch(kIspUser, "wrong").error, "");
  EXPECT_LT(std::chrono::steady_clock::now() - refusedStart, std::chrono::milliseconds(400));
}

TEST_F(ExitServerTest, RefusesTheLinesOfChosenIpsChecksAndRelaysAlike) {
  const std::string otherLine = "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.6-1";
  const std::string check = "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-AUTH";
  // The IP is matched against the one in the user name: both forms for .5 fail although the
  // password is right, while the line for .6 passes.
  exit->refuseIps({"203.0.113.5"});
  EXPECT_NE(fetch(kIspUser, "pw-a").error, "");
  EXPECT_NE(fetch(check, "pw-a").error, "");
  EXPECT_EQ(fetch(otherLine, "pw-a").response, kResponse);
  exit->refuseIps({});
  EXPECT_EQ(fetch(kIspUser, "pw-a").response, kResponse);
  std::vector<bool> accepted;
  for (const auto& login : exit->log().logins()) accepted.push_back(login.accepted);
  // Refused logins are logged as well, in order: the relay and the check for .5, then .6, then .5
  // again once the list is empty.
  EXPECT_EQ(accepted, (std::vector<bool>{false, false, true, true}));
}

TEST_F(ExitServerTest, RecordsEachLoginWithItsFieldsAndTarget) {
  ASSERT_EQ(fetch(kIspUser, "pw-a").error, "");
  // A good form with a wrong password: it is refused, yet the record below still shows its parsed
  // fields and that it was a check.
  EXPECT_EQ(fetch("alice-static-US-u42-86400-203.0.113.5-AUTH", "wrong").error, "upstream login refused");

  const auto logins = exit->log().logins();
  ASSERT_EQ(logins.size(), 2u);
  ASSERT_TRUE(logins[0].parsed);
  EXPECT_EQ(logins[0].parsed->account, "alice");
  EXPECT_EQ(logins[0].parsed->field("City"), "Texas");
  EXPECT_EQ(logins[0].parsed->field("Deduction"), "1");
  EXPECT_EQ(logins[0].target, targetAddress);
  EXPECT_FALSE(logins[1].accepted);
  ASSERT_TRUE(logins[1].parsed);
  EXPECT_TRUE(logins[1].parsed->check);

  std::ifstream file(recordPath);
  std::vector<std::string> lines;
  // The limit of ten keeps a runaway record from filling the test's memory; two lines are
  // expected.
  for (std::string line; std::getline(file, line) && lines.size() < 10;) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  // The file holds exactly what loginJsonLine gives for the logged entry, so the checks that
  // follow hold for both.
  EXPECT_EQ(lines[0], loginJsonLine(logins[0]));
  EXPECT_NE(lines[0].find("\"user\":\"" + kIspUser + "\""), std::string::npos);
  EXPECT_NE(lines[0].find("\"fields\":{\"Country\":\"US\",\"City\":\"Texas\",\"Sn\":\"a1b2\""), std::string::npos);
  EXPECT_NE(lines[0].find("\"target\":\"" + targetAddress + "\""), std::string::npos);
  EXPECT_NE(lines[1].find("\"accepted\":false"), std::string::npos);
  // Neither the right password nor the wrong one may reach the file.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("pw-a"), std::string::npos);
    EXPECT_EQ(line.find("wrong"), std::string::npos);
  }
}

TEST_F(ExitServerTest, ServesCurlWithRemoteNameResolution) {
  // std::system blocks this thread until curl ends, so the target needs another thread to answer
  // on.
  std::thread targetThread([this] { io.run(); });
  const auto port = std::to_string(target.local_endpoint().port());
  const auto command = "curl -s --max-time 20 --socks5-hostname '" + kIspUser + ":pw-a@" + exit->address() +
                       "' http://localhost:" + port + "/ > " + uniqueTempPath("exit-curl.out");
  const int status = std::system(command.c_str());
  // serveHttp loops for ever, so io.run() returns only when stopped. The join comes before the
  // checks and before io is used up by the test's end.
  io.stop();
  targetThread.join();
  EXPECT_EQ(status, 0);
  std::ifstream body(uniqueTempPath("exit-curl.out"));
  std::string text((std::istreambuf_iterator<char>(body)), std::istreambuf_iterator<char>());
  std::remove(uniqueTempPath("exit-curl.out").c_str());
  EXPECT_EQ(text, "hello");
  ASSERT_EQ(exit->log().logins().size(), 1u);
  EXPECT_EQ(exit->log().logins()[0].target, "localhost:" + port);
}

// The stand-in answers the probe host's name on any port: a line check (connect, close) and a
// plain HTTP request pass without internet, a TLS hello gets nothing, other names are dialled.
TEST_F(ExitServerTest, AnswersTheProbeHostItself) {
  const std::string page = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ";
  struct Case {
    std::string user;
    std::string target;
    std::string body;  // empty: the connect fails
  };
  // The name matches in any letter case and on any port, and the page repeats it as the client
  // spelled it. An ISP form is described by line, place and IP, a static form by its IP alone.
  // Names under .invalid do not resolve, so the last row shows that other targets are really
  // dialled.
  const Case cases[] = {
      {kIspUser, "probe.example:80",
       "The sandbox exit answered for probe.example: reached through line a1b2 (Texas, US), exit IP 203.0.113.5.\n"},
      {kIspUser, "PROBE.example:443",
       "The sandbox exit answered for PROBE.example: reached through line a1b2 (Texas, US), exit IP 203.0.113.5.\n"},
      {"alice-static-US-u42-86400-203.0.113.5-AUTH", "probe.example:443",
       "The sandbox exit answered for probe.example: reached through static IP 203.0.113.5.\n"},
      {kIspUser, "unreachable.invalid:443", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + " to " + c.target);
    const auto result = fetch(c.user, "pw-a", c.target);
    if (c.body.empty()) {
      EXPECT_NE(result.error, "");
      continue;
    }
    EXPECT_EQ(result.error, "");
    // The length is computed from the expected body, so the header and the text are checked
    // together.
    EXPECT_EQ(result.response, page + std::to_string(c.body.size()) + "\r\nConnection: close\r\n\r\n" + c.body);
  }

  // A rapid check connects, then closes.
  auto check = runAsync(io, engine::sps::socks5Connect(exit->address(), kIspUser, "pw-a", "probe.example:443"));
  ASSERT_TRUE(check.socket) << check.error;
  // Closed without sending a byte; the login must still be logged, which the end of this test
  // checks.
  check.socket->close();

  // Over https the page comes with a certificate of the exit's own authority, which a client
  // trusts only when told to.
  const std::string line = "reached through line a1b2 (Texas, US), exit IP 203.0.113.5.\n";
  engine::client::HttpClientOptions trusting;
  trusting.extraCaPem = {exit->probeAuthorityPem()};
  const engine::client::HttpClient throughLine(trusting, engine::client::socks5Dialer(exit->address(), kIspUser, "pw-a"));
  auto secure = runAsync(io, throughLine.get("https://probe.example/"));
  ASSERT_TRUE(secure.response) << secure.error;
  EXPECT_EQ(secure.response->status, 200u);
  EXPECT_EQ(secure.response->body, "The sandbox exit answered for probe.example: " + line);
  // The same line without the extra authority: the login succeeds but the certificate is not
  // accepted, so no response comes back.
  const engine::client::HttpClient untrusting({}, engine::client::socks5Dialer(exit->address(), kIspUser, "pw-a"));
  EXPECT_FALSE(runAsync(io, untrusting.get("https://probe.example/")).response);

  // Without a line, on the exit's direct port: the machine's own requests to the probe host.
  const engine::client::HttpClient direct(trusting, engine::client::standInDialer("probe.example", exit->directAddress()));
  // One direct port serves both TLS and plain HTTP, and here too the host name may be in capitals.
  for (const char* url : {"https://probe.example/", "http://PROBE.example/"}) {
    auto answered = runAsync(io, direct.get(url));
    ASSERT_TRUE(answered.response) << url << ": " << answered.error;
    EXPECT_NE(answered.response->body.find("reached through this machine directly"), std::string::npos) << url;
  }

  const auto logins = exit->log().logins();
  // Four cases plus the check and the two https requests through the line make seven. The request
  // that failed on the certificate counts, since its login came first; the two direct ones have no
  // login and add nothing.
  ASSERT_EQ(logins.size(), std::size(cases) + 3);
  EXPECT_EQ(logins[std::size(cases)].target, "probe.example:443");
  EXPECT_TRUE(logins[std::size(cases)].accepted);
}

TEST(ProbeHosts, FollowTheEnginesSetting) {
  setenv("QUENBY_ENGINE_PROBE_HOST", "probe.example", 1);
  EXPECT_EQ(probeHostsFromEnvironment(), std::vector<std::string>{"probe.example"});
  unsetenv("QUENBY_ENGINE_PROBE_HOST");
  EXPECT_EQ(probeHostsFromEnvironment(), std::vector<std::string>{"www.google.com"});
  EXPECT_TRUE(isProbeHost("WWW.Google.com", {"www.google.com"}));
  // The whole name must match; beginning with a probe host's name is not enough.
  EXPECT_FALSE(isProbeHost("www.google.com.evil", {"www.google.com"}));
}

TEST_F(ExitServerTest, WithAHolderTakesAStaticFormOnlyForAnIpItsAccountHolds) {
  ExitOptions options;
  options.accounts = {{"alice", "pw-a"}, {"bob", "pw-b"}};
  options.staticIpHolder = [](const std::string& account, const std::string& ip) {
    return account == "alice" && ip == "203.0.113.5";
  };
  auto started = ExitServer::start(std::move(options));
  ASSERT_TRUE(started.server) << started.error;
  // The assignment destroys the fixture's exit, which stops its threads; fetch talks to the new
  // one from here on.
  exit = std::move(started.server);
  const std::pair<std::string, bool> cases[] = {
      {"alice-static-US-u42-86400-203.0.113.5-1", true},
      {"alice-static-US-u42-86400-203.0.113.5-AUTH", true},
      {"alice-static-US-u42-86400-203.0.113.6-1", false},
      {"bob-static-US-u42-86400-203.0.113.5-1", false},
      {"bob-US-Texas-a1b2-s9-u42-21600-203.0.113.6-1", true},  // ISP forms name no held IP
  };
  for (const auto& [user, accepted] : cases) {
    // Each user logs in with the right password, so a refusal can only come from the holder's
    // answer.
    const auto result = fetch(user, user.starts_with("alice") ? "pw-a" : "pw-b");
    EXPECT_EQ(result.error.empty(), accepted) << user << ": " << result.error;
  }
}

TEST_F(ExitServerTest, TakesATakenStaticIpsOwnCredentialsAndRefusesOthers) {
  ExitOptions options;
  options.accounts = {{"alice", "pw-a"}};
  options.probeHosts = {"probe.example"};
  // Stands in for the service's list of taken IPs: it knows one user name, which belongs to alice.
  options.directConnections = [](const std::string& userName) -> std::optional<DirectConnection> {
    if (userName != "alicest1001") return std::nullopt;
    return DirectConnection{"alice", "203.0.113.5", "United States", "K7q-x2"};
  };
  auto started = ExitServer::start(std::move(options));
  ASSERT_TRUE(started.server) << started.error;
  exit = std::move(started.server);
  // The direct user name passes only with its own password, not with a shortened one or the
  // account's. That password in turn opens neither the bare account name nor the account's ISP
  // form.
  const struct {
    std::string user;
    std::string password;
    bool accepted;
  } cases[] = {
      {"alicest1001", "K7q-x2", true},
      {"alicest1001", "K7q-x", false},
      {"alicest1001", "pw-a", false},
      {"alicest1002", "K7q-x2", false},
      {"alice", "K7q-x2", false},
      {kIspUser, "K7q-x2", false},
      {kIspUser, "pw-a", true},  // the account's own forms still pass
  };
  for (const auto& c : cases) {
    const auto result = fetch(c.user, c.password);
    EXPECT_EQ(result.error.empty(), c.accepted) << c.user << ":" << c.password << " " << result.error;
    if (c.accepted) {
      EXPECT_EQ(result.response, kResponse) << c.user;
    }
  }
  const auto logins = exit->log().logins();
  ASSERT_EQ(logins.size(), std::size(cases));
  ASSERT_TRUE(logins[0].parsed);
  EXPECT_EQ(logins[0].parsed->kind, ExitLineKind::Direct);
  // The login is booked on the holder, although the client sent the direct user name; directLogin
  // fills in the account and the IP.
  EXPECT_EQ(logins[0].parsed->account, "alice");
  EXPECT_EQ(logins[0].parsed->field("Ip"), "203.0.113.5");
  EXPECT_NE(loginJsonLine(logins[0]).find("\"form\":\"direct\""), std::string::npos);
  EXPECT_EQ(loginJsonLine(logins[0]).find("K7q-x2"), std::string::npos) << "no password in the record";
  EXPECT_FALSE(logins[1].parsed) << "a wrong password names nobody";

  // The probe host names the IP it was reached through; a refused IP refuses this way in too.
  const auto probe = fetch("alicest1001", "K7q-x2", "probe.example:80");
  EXPECT_NE(probe.response.find("reached through static IP 203.0.113.5 by direct connection."), std::string::npos)
      << probe.response;
  // Works for this form as well because the parsed name carries an Ip field, like the other forms.
  exit->refuseIps({"203.0.113.5"});
  EXPECT_NE(fetch("alicest1001", "K7q-x2").error, "");
}

// What the fast exit sends back for bytes sent to target and a half-close: the login is still
// checked, nothing is dialled (no one listens on the targets).
asio::awaitable<Fetch> sendThroughFastExit(std::string exit, std::string password, std::string target) {
  auto dial = co_await engine::sps::socks5Connect(exit, kIspUser, password, target);
  Fetch fetch{dial.error, {}};
  if (!dial.socket) co_return fetch;
  co_await asio::async_write(*dial.socket, asio::buffer(std::string_view("ping")), asio::use_awaitable);
  // Closes the sending side only. The exit sees the end of the input and ends its own side,
  // without which the read below would wait for ever.
  dial.socket->shutdown(tcp::socket::shutdown_send);
  fetch.response = dial.leftover + co_await engine::sps::testing::readToEnd(*dial.socket);
  co_return fetch;
}

TEST(FastExit, DiscardsOnPort9EchoesOnOthersAndStillChecksLogins) {
  ExitOptions options;
  options.accounts = {{"alice", "pw-a"}};
  // No target server is started in this test, so any answer must come from the exit itself.
  options.fast = true;
  auto started = ExitServer::start(std::move(options));
  ASSERT_TRUE(started.server) << started.error;
  asio::io_context io;
  const auto address = started.server->address();
  // Success with an empty response: the connect was accepted and the "ping" swallowed. Port 7
  // below sends the same four bytes back.
  const auto discarded = runAsync(io, sendThroughFastExit(address, "pw-a", "127.0.0.1:9"));
  EXPECT_EQ(discarded.error, "");
  EXPECT_EQ(discarded.response, "");
  const auto echoed = runAsync(io, sendThroughFastExit(address, "pw-a", "127.0.0.1:7"));
  EXPECT_EQ(echoed.error, "");
  EXPECT_EQ(echoed.response, "ping");
  // A fast exit skips the dialling, not the password check.
  EXPECT_EQ(runAsync(io, sendThroughFastExit(address, "wrong", "127.0.0.1:7")).error, "upstream login refused");
}

TEST(ExitServerStart, RefusesUnsafeOrIncompleteOptions) {
  ExitOptions wide;
  // A valid address that is not loopback, with an account given, so the host is the only fault.
  wide.host = "0.0.0.0";
  wide.accounts = {{"alice", "pw"}};
  EXPECT_EQ(ExitServer::start(wide).error, "exit listen host must be a loopback address: 0.0.0.0");
  // The default host is loopback and passes, which leaves the missing account as the fault that is
  // reported.
  ExitOptions noAccount;
  EXPECT_EQ(ExitServer::start(noAccount).error, "exit needs at least one account");
}

}  // namespace
}  // namespace sandbox
