// Another machine floods the local API with idle connections. Whether LAN sharing lets it in
// or not, the engine keeps its descriptors, answers this machine's API calls and keeps relaying
// while the flood lasts, and is back at its starting descriptor count afterwards.
#include <dirent.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "EngineFixture.h"
#include "newProxy/Log.h"
#include "newProxy/api/LocalCallerGate.h"
#include "newProxy/api/testing/RawHttp.h"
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

bool waitForDescriptors(int expected, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (openDescriptors() > expected && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return openDescriptors() <= expected;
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

struct FloodCase {
  const char* name;
  bool lanSharing;
  int heldAtMost;          // connections the engine may keep for the flooding address
  const char* refusedAs;   // how the summary line counts the refused connections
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
  EXPECT_GT(opened, kConnectionsEach) << "the flood reached the engine";
  // One more may be caught between its accept and its reset.
  EXPECT_LE(mostDescriptorsOverASecond(), withTools + GetParam().heldAtMost + 1);

  // While the flooding connections are held: this machine's calls answer at once.
  const auto asked = std::chrono::steady_clock::now();
  const auto reply = rawExchange(
      "127.0.0.1", static_cast<std::uint16_t>(apiPort),
      formPost("/api/get_server_status", static_cast<std::uint16_t>(apiPort),
               std::string(api::kApiTokenHeader) + ": " + engine.apiToken() + "\r\n", ""),
      std::chrono::seconds(5));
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
  EXPECT_NE(text.find(GetParam().refusedAs), std::string::npos) << text;
  EXPECT_LT(text.size(), 4096u) << text;
}

INSTANTIATE_TEST_SUITE_P(
    LanSharing, ApiFlood,
    ::testing::Values(FloodCase{"Off", false, 0, "from callers not allowed"},
                      FloodCase{"OnForTheFloodingAddress", true,
                                static_cast<int>(EngineSettings{}.maxApiConnectionsPerAddress),
                                "over the cap per address"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::testing
