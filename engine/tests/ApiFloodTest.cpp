// Floods of the local API: another machine's idle connections (with LAN sharing off it finds
// nothing listening), local processes' slow requests, and local processes that pipeline extraction
// requests and never read the answers. The engine keeps its descriptors, answers the
// application's calls and keeps relaying while the flood lasts, and is back at its starting
// descriptor count afterwards.
#include <dirent.h>

#include <sys/socket.h>
#include <netinet/in.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include "EngineFixture.h"
#include "newProxy/Log.h"
#include "newProxy/api/LocalCallerGate.h"
#include "newProxy/api/ApiServer.h"
#include "newProxy/api/testing/RawHttp.h"
#include "testing/ExtractionHarness.h"
#include "testing/ForeignNamespace.h"

namespace engine::testing {
namespace {

constexpr int kFloodProcesses = 2;  // a process holds at most ~20,000 descriptors here
constexpr int kConnectionsEach = 10000;
constexpr int kFloodSeconds = 30;   // the flood tools give up by themselves after this

std::string describeDescriptors() {
  std::string text;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (dirent* entry = ::readdir(dir)) {
      char target[256] = {};
      const std::string path = std::string("/proc/self/fd/") + entry->d_name;
      if (::readlink(path.c_str(), target, sizeof target - 1) > 0) text += std::string(entry->d_name) + "=" + target + " ";
    }
    ::closedir(dir);
  }
  return text;
}

int openDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count - 3;  // ".", ".." and the directory's own descriptor
}

// The look that saw the count back decides: the engine may hold a descriptor for a moment at
// any time (a connection accepted and refused, a look at the machine's addresses), so a second
// look could catch one more and fail a run whose descriptors did return.
bool waitForDescriptors(int expected, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (openDescriptors() > expected) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The most descriptors this process held in a second of looking.
int mostDescriptorsOverASecond() {
  int most = 0;
  for (int i = 0; i < 20; ++i) {
    most = std::max(most, openDescriptors());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return most;
}

long tallyOf(const std::string& output, const std::string& line, const std::string& field) {
  std::smatch match;
  const std::regex pattern(line + " .*" + field + "=([0-9]+)");
  return std::regex_search(output, match, pattern) ? std::stol(match[1]) : -1;
}

// The application's status call on a connection of its own, within 5 s.
RawReply statusCall(int apiPort, const std::string& token) {
  const auto port = static_cast<std::uint16_t>(apiPort);
  return rawExchange("127.0.0.1", port,
                     formPost("/api/get_server_status", port, std::string(api::kApiTokenHeader) + ": " + token + "\r\n", ""),
                     std::chrono::seconds(5));
}

struct FloodCase {
  const char* name;
  bool lanSharing;         // off: the API listens on loopback alone, so no flooding connection opens
  int heldAtMost;          // connections the engine may keep for the flooding address
  const char* refusedAs;   // how the summary line counts the refused connections; none when off
};

std::string textOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ApiFlood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(ApiFlood, LoopbackCallsAndRelaysKeepWorking) {
  ForeignNamespace foreign;
  if (const auto reason = foreignNamespaceSkipReason(foreign); !reason.empty()) GTEST_SKIP() << reason;
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("quenby-flood-" + std::to_string(::getpid()) + ".log");
  EngineSettings settings;
  settings.logFile = log.string();
  settings.logSummaryPeriod = std::chrono::seconds(1);
  settings.lanSharing = GetParam().lanSharing;
  ASSERT_TRUE(EngineSettings::parseAllowList(foreign.foreignAddress(), settings.lanAllowList));
  Engine engine(settings);
  const int range = freePortRange(1);
  const int apiPort = freePort();
  ASSERT_FALSE(engine.start(StartParams{"Quenby", kUser, kPassword, std::to_string(apiPort), std::to_string(range), "1",
                                        kSessionId, "127.0.0.1", "http://127.0.0.1:1", "http://127.0.0.1:1", "false"})
                   .has_value());
  Microsocks upstream{expectedIspUser()};
  LoopbackHttpTarget target;
  ASSERT_TRUE(waitUntilListening(upstream.port));
  ASSERT_EQ(engine.setPortSession(range, ispSession(upstream.port)), "");
  const std::string site = "http://127.0.0.1:" + std::to_string(target.port()) + "/hello";
  ASSERT_EQ(runCurl({"--socks5", "127.0.0.1:" + std::to_string(range), site}).body, "hello from target");
  const int before = openDescriptors();

  std::vector<std::unique_ptr<ChildProcess>> floods;
  for (int i = 0; i < kFloodProcesses; ++i) {
    floods.push_back(std::make_unique<ChildProcess>(foreign.command(
        {QUENBY_FLOOD_CLIENT, foreign.hostAddress(), std::to_string(apiPort), std::to_string(kConnectionsEach),
         std::to_string(kFloodSeconds)})));
  }
  // Each flood process is two pipe descriptors of this process.
  const int withTools = before + 2 * kFloodProcesses;
  for (auto& flood : floods) ASSERT_TRUE(flood->waitForLine("settled", 25000)) << flood->output();
  long opened = 0;
  for (auto& flood : floods) opened += tallyOf(flood->output(), "settled", "opened");
  if (GetParam().lanSharing) {
    EXPECT_GT(opened, kConnectionsEach) << "the flood reached the engine";
  } else {
    EXPECT_EQ(opened, 0) << "nothing listens where another machine connects";
  }
  // One more may be caught between its accept and its reset.
  EXPECT_LE(mostDescriptorsOverASecond(), withTools + GetParam().heldAtMost + 1);

  // While the flooding connections are held: this machine's calls answer at once.
  const auto asked = std::chrono::steady_clock::now();
  const auto reply = statusCall(apiPort, engine.apiToken());
  EXPECT_EQ(reply.status, 200u);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(3));
  EXPECT_EQ(runCurl({"-m", "10", "--socks5", "127.0.0.1:" + std::to_string(range), site}).body, "hello from target");

  for (auto& flood : floods) {
    flood->closeStdin();
    EXPECT_EQ(flood->wait(10000), 0);
  }
  floods.clear();
  EXPECT_TRUE(waitForDescriptors(before, std::chrono::seconds(10)))
      << openDescriptors() << " open, " << before << " before the flood: " << describeDescriptors();

  // 20,000 refused connections made a few summary lines, not a line each.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  const std::string text = textOf(log);
  logToStandardOutput();
  std::filesystem::remove(log);
  if (GetParam().refusedAs != nullptr) {
    EXPECT_NE(text.find(GetParam().refusedAs), std::string::npos) << text;
  } else {
    EXPECT_EQ(text.find("from callers not allowed"), std::string::npos) << text;
  }
  EXPECT_LT(text.size(), 4096u) << text;
}

// Local processes hold count connections to the API and dribble a request line into each, a
// byte at a time, never finishing one (a slow-loris). A test tool: it stops by itself after
// the line or 30 s.
class SlowLoris {
 public:
  SlowLoris(int port, int count) {
    for (int i = 0; i < count; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ::send(fd, kLine, 1, MSG_NOSIGNAL);
        fds_.push_back(fd);
      } else {
        ::close(fd);
      }
    }
    dribbler_ = std::thread([this] { dribble(); });
  }
  ~SlowLoris() {
    stop_.store(true);
    dribbler_.join();
    for (const int fd : fds_) ::close(fd);
  }
  std::size_t opened() const { return fds_.size(); }

 private:
  static constexpr const char* kLine = "POST /api/get_server_status HTTP/1.1";

  void dribble() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::size_t at = 1; kLine[at] != '\0' && !stop_.load() && std::chrono::steady_clock::now() < until; ++at) {
      for (const int fd : fds_) ::send(fd, kLine + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::thread dribbler_;
};

// One application call on a kept connection: the status of its answer (0 when none came).
unsigned applicationCall(RawClient& client, int apiPort, const std::string& token) {
  client.send("POST /api/get_server_status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(apiPort) +
              "\r\n" + std::string(api::kApiTokenHeader) + ": " + token + "\r\nContent-Length: 0\r\n\r\n");
  std::string head;
  while (head.find("\r\n\r\n") == std::string::npos) {
    const std::string byte = client.receive(1, 5000);
    if (byte.empty()) return 0;
    head += byte;
  }
  const auto length = head.find("Content-Length: ");
  if (length == std::string::npos) return 0;
  client.receive(std::stoul(head.substr(length + 16)), 5000);
  return static_cast<unsigned>(std::stoul(head.substr(9, 3)));
}

// 2,000 connections of local processes that never finish a request: a new call of the
// application is answered at once, and its connection kept from before goes on serving. How
// fast the answer comes is a benchmark's figure (bench/README.md); here 3 s, far below the
// 15 s after which the old engine gave a held place back, proves it was not waited for.
TEST(ApiSlowLoris, TheApplicationIsServedWhileLocalProcessesHoldTheApi) {
  Engine engine(EngineSettings{});
  const int range = freePortRange(1);
  const int apiPort = freePort();
  ASSERT_FALSE(engine.start(StartParams{"Quenby", kUser, kPassword, std::to_string(apiPort), std::to_string(range), "1",
                                        kSessionId, "127.0.0.1", "http://127.0.0.1:1", "http://127.0.0.1:1", "false"})
                   .has_value());
  const int before = openDescriptors();
  auto kept = std::make_unique<RawClient>(apiPort);
  ASSERT_EQ(applicationCall(*kept, apiPort, engine.apiToken()), 200u);
  {
    constexpr int kLoris = 2000;
    SlowLoris loris(apiPort, kLoris);
    ASSERT_EQ(loris.opened(), static_cast<std::size_t>(kLoris));
    const auto asked = std::chrono::steady_clock::now();
    const auto reply = statusCall(apiPort, engine.apiToken());
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(reply.status, 200u);
    EXPECT_LT(took, std::chrono::seconds(3)) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    EXPECT_EQ(applicationCall(*kept, apiPort, engine.apiToken()), 200u) << "the kept connection keeps its place";
    // The engine holds no more than its cap of them (and the kept one), however many come,
    // besides those closed to make room that linger a moment after their 503.
    EXPECT_LE(mostDescriptorsOverASecond(), before + 1 + kLoris + static_cast<int>(EngineSettings{}.maxApiConnections) +
                                                static_cast<int>(api::LingerLimits{}.atOnce) + 2);
  }
  kept.reset();
  EXPECT_TRUE(waitForDescriptors(before, std::chrono::seconds(10)))
      << openDescriptors() << " open, " << before << " before the flood: " << describeDescriptors();
}

// How long the application's status call on a connection of its own takes; none when it was
// not answered 200.
std::optional<std::chrono::milliseconds> timedStatusCall(int apiPort, const std::string& token) {
  const auto asked = std::chrono::steady_clock::now();
  if (statusCall(apiPort, token).status != 200) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
}

std::size_t requestsOf(const std::vector<sandbox::SandboxRecord>& records, const std::string& path) {
  return static_cast<std::size_t>(
      std::count_if(records.begin(), records.end(), [&](const auto& record) { return record.path == path; }));
}

// A script's call without the token, on a connection of its own, read to the end: the status
// it got (0: closed without a reply).
unsigned scriptCall(int apiPort) {
  const auto port = static_cast<std::uint16_t>(apiPort);
  return rawExchange("127.0.0.1", port,
                     "GET /v1/today_proxy_list?num=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                         "\r\nConnection: close\r\n\r\n",
                     std::chrono::seconds(60))
      .status;
}

// A script calling in a loop on a thread of its own, each call on a new connection, until it
// is stopped: the statuses it got.
class ScriptCalls {
 public:
  explicit ScriptCalls(int apiPort) : caller_([this, apiPort] {
      while (!stop_.load()) statuses_.push_back(scriptCall(apiPort));
    }) {}
  ~ScriptCalls() { stop(); }
  const std::vector<unsigned>& stop() {
    stop_ = true;
    if (caller_.joinable()) caller_.join();
    return statuses_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<unsigned> statuses_;
  std::thread caller_;
};

// 300 local connections each pipeline 50 requests for today's list and read no answer, each
// reopened when the engine closes it. The application's calls on new connections are answered
// at once during the flood and after it; a script that reads gets a reply to every call, its
// answer or 503; and the extractions served at once stay a few whatever the number of callers:
// with every today-list call of the service held 250 ms, the flood's seconds allow only so many.
TEST(ApiPipelineFlood, TheApplicationIsServedAndServiceCallsStayFewWhileRequestsGoUnread) {
  ExtractionHarness harness;
  if (!harness.skipReason().empty()) GTEST_SKIP() << harness.skipReason();
  harness.seedToday(harness.exitSafeLines(20));
  constexpr auto kServiceTime = std::chrono::milliseconds(250);
  sandbox::ScriptedReply slow;
  slow.delay = kServiceTime;
  harness.service().script("/api/get_tl", slow);
  const int apiPort = harness.apiPort();
  const std::string token = harness.engine().apiToken();
  ASSERT_TRUE(timedStatusCall(apiPort, token));
  const int before = openDescriptors();
  harness.service().clearRecords();

  constexpr int kFloodSeconds = 4;
  const auto floodStart = std::chrono::steady_clock::now();
  auto flood = std::make_unique<ChildProcess>(std::vector<std::string>{
      QUENBY_PIPELINE_FLOOD, std::to_string(apiPort), "300", "50", std::to_string(kFloodSeconds),
      "/v1/today_proxy_list?num=50"});
  ASSERT_TRUE(flood->waitForLine("flooding", 10000)) << flood->output();
  ScriptCalls script(apiPort);
  std::vector<std::optional<std::chrono::milliseconds>> during;
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    during.push_back(timedStatusCall(apiPort, token));
  }
  ASSERT_TRUE(flood->waitForLine("done", 20000)) << flood->output();
  const auto floodTime = std::chrono::steady_clock::now() - floodStart;
  const std::size_t todayCalls = requestsOf(harness.service().records(), "/api/get_tl");
  const std::vector<unsigned> scriptStatuses = script.stop();
  const auto after = timedStatusCall(apiPort, token);
  const std::string tally = flood->output();
  flood.reset();

  for (const auto& took : during) {
    ASSERT_TRUE(took) << "answered during the flood";
    EXPECT_LT(*took, std::chrono::seconds(1)) << took->count() << " ms during the flood";
  }
  ASSERT_TRUE(after) << "answered after the flood";
  EXPECT_LT(*after, std::chrono::seconds(1)) << after->count() << " ms after the flood";
  const auto answered = std::count(scriptStatuses.begin(), scriptStatuses.end(), 200u);
  const auto unavailable = std::count(scriptStatuses.begin(), scriptStatuses.end(), 503u);
  std::cout << "script calls during the flood: " << scriptStatuses.size() << ", " << answered << " answered, "
            << unavailable << " told 503\n";
  ASSERT_FALSE(scriptStatuses.empty());
  EXPECT_EQ(answered + unavailable, static_cast<long>(scriptStatuses.size())) << "a script's call closed bare";
  const auto atOnce = api::ApiServerLimits{}.untrustedAtOnce;
  const auto rounds = static_cast<std::size_t>(floodTime / kServiceTime) + 1;
  EXPECT_LE(todayCalls, atOnce * rounds) << tally;
  EXPECT_GT(todayCalls, 0u) << "the flood reached the service";
  EXPECT_TRUE(waitForDescriptors(before, std::chrono::seconds(30)))
      << openDescriptors() << " open, " << before << " before the flood: " << describeDescriptors();
}

// The runner stopped by SIGTERM while such a flood has calls being served and others waiting
// for their turn (every today-list call of the service held 250 ms): it exits 0, and nothing
// of a waiting connection outlives the engine's threads (the sanitizers report any fault).
TEST(ApiPipelineFlood, TheRunnerStopsCleanlyWhileCallsAreServedAndQueued) {
  ExtractionOptions options;
  options.startEngine = false;
  ExtractionHarness harness(options);
  if (!harness.skipReason().empty()) GTEST_SKIP() << harness.skipReason();
  harness.seedToday(harness.exitSafeLines(20));
  sandbox::ScriptedReply slow;
  slow.delay = std::chrono::milliseconds(250);
  harness.service().script("/api/get_tl", slow);
  const int apiPort = freePort();
  const std::string tokenFile = ::testing::TempDir() + "quenby-flood-stop-token-" + std::to_string(::getpid());
  const auto password = sandbox::SandboxAccountSettings::developmentDefaults().find("demo")->proxyPassword;
  ChildProcess runner(
      {"sh", "-c", "exec \"$0\" \"$@\" 2>&1", QUENBY_ENGINE_RUNNER, "--user", ExtractionHarness::kUser, "--api-port",
       std::to_string(apiPort), "--start-port", std::to_string(freePortRange(ExtractionHarness::rangeSize())),
       "--port-num", std::to_string(ExtractionHarness::rangeSize()), "--res-domain",
       harness.service().baseUrl(sandbox::ApiServer::resource), "--login-domain",
       harness.service().baseUrl(sandbox::ApiServer::pc), "--token-file", tokenFile, "--no-stdin"},
      {"QUENBY_PASSWORD=" + password, std::string("QUENBY_SESSION=") + ExtractionHarness::kSessionId});
  ASSERT_TRUE(runner.waitForLine("engine ready", 30000)) << runner.output();
  harness.service().clearRecords();

  ChildProcess flood({QUENBY_PIPELINE_FLOOD, std::to_string(apiPort), "300", "50", "20", "/v1/today_proxy_list?num=50"});
  ASSERT_TRUE(flood.waitForLine("flooding", 10000)) << flood.output();
  // Calls are being served four at once: the others wait for their turn.
  EXPECT_GE(harness.awaitRecords("/api/get_tl", 4).size(), 4u);
  runner.signal(SIGTERM);
  EXPECT_EQ(runner.wait(30000), 0) << runner.output();
  for (const char* fault : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
    EXPECT_EQ(runner.output().find(fault), std::string::npos) << runner.output();
  }
  flood.closeStdin();
  EXPECT_EQ(flood.wait(10000), 0) << flood.output();
  std::remove(tokenFile.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    LanSharing, ApiFlood,
    ::testing::Values(FloodCase{"Off", false, 0, nullptr},
                      FloodCase{"OnForTheFloodingAddress", true,
                                static_cast<int>(EngineSettings{}.maxApiConnectionsPerAddress),
                                "over the cap per address"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::testing
