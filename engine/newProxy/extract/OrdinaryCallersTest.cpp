// The extraction endpoints as users' scripts call them, against the stand-in service: many
// workers at once, HTTP/1.0, one request per connection, a write side shut after the request,
// keep-alive and pipelining. Every caller that reads is answered, in the order it asked; one
// that resets before the engine spends for it gets nothing bound or charged.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "newProxy/api/LocalCallerGate.h"
#include "testing/ApiServerTestKit.h"
#include "testing/ExtractionHarness.h"
#include "testing/WaitingCaller.h"

namespace engine::testing {
namespace {

unsigned statusOf(const std::string& bytes) {
  if (bytes.rfind("HTTP/1.", 0) != 0 || bytes.size() < 12) return 0;
  return static_cast<unsigned>(std::stoul(bytes.substr(9, 3)));
}

// The statuses of every reply in bytes, in order (replies carry a Content-Length).
std::vector<unsigned> statusesIn(const std::string& bytes) {
  std::vector<unsigned> statuses;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto headEnd = bytes.find("\r\n\r\n", at);
    const auto length = bytes.find("Content-Length: ", at);
    if (headEnd == std::string::npos || length == std::string::npos || length > headEnd) break;
    statuses.push_back(statusOf(bytes.substr(at)));
    at = headEnd + 4 + std::stoul(bytes.substr(length + 16));
  }
  return statuses;
}

std::string getHead(const std::string& target, const char* version, std::uint16_t apiPort, const std::string& more) {
  return "GET " + target + " " + version + "\r\nHost: 127.0.0.1:" + std::to_string(apiPort) + "\r\n" + more + "\r\n";
}

// workers callers at once, each on a connection of its own sending one request (the target
// of its number) and reading until the engine closes: the status each got, 0 for none.
std::vector<unsigned> workersAtOnce(std::uint16_t apiPort, int workers,
                                    const std::function<std::string(int)>& targetOf) {
  std::vector<unsigned> statuses(static_cast<std::size_t>(workers), 0);
  std::latch ready(workers);
  std::vector<std::thread> threads;
  for (int i = 0; i < workers; ++i) {
    threads.emplace_back([&, i] {
      RawClient client(apiPort);
      ready.arrive_and_wait();
      client.send(getHead(targetOf(i), "HTTP/1.1", apiPort, "Connection: close\r\n"));
      statuses[static_cast<std::size_t>(i)] = statusOf(client.receiveAll(60000));
    });
  }
  for (auto& thread : threads) thread.join();
  return statuses;
}

struct WorkersCase {
  const char* name;
  int workers;
  bool draws;  // /v1/ips (a draw and a binding each), else /v1/today_proxy_list
};

class ScriptWorkers : public ::testing::TestWithParam<WorkersCase> {};

TEST_P(ScriptWorkers, EveryWorkerThatReadsIsAnswered) {
  const auto& c = GetParam();
  ExtractionHarness harness;
  if (!harness.skipReason().empty()) GTEST_SKIP() << harness.skipReason();
  harness.offerLines(harness.exitSafeLines(4));
  harness.seedToday(harness.exitSafeLines(8));
  const int first = harness.firstPort();
  const auto statuses = workersAtOnce(harness.apiPort(), c.workers, [&](int i) {
    if (!c.draws) return std::string("/v1/today_proxy_list?num=5");
    return "/v1/ips?num=1&port=" + std::to_string(first + i % ExtractionHarness::rangeSize());
  });
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200u), c.workers)
      << std::count(statuses.begin(), statuses.end(), 0u) << " closed without a reply, "
      << std::count(statuses.begin(), statuses.end(), 503u) << " told 503";
}

INSTANTIATE_TEST_SUITE_P(Workers, ScriptWorkers,
                         ::testing::Values(WorkersCase{"Draws100", 100, true}, WorkersCase{"Draws250", 250, true},
                                           WorkersCase{"Lists100", 100, false}, WorkersCase{"Lists250", 250, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One connection each: what it sends, and whether it then shuts its write side.
struct ConnectionCase {
  const char* name;
  const char* version;
  std::string headers;
  bool shutWrite;
};

TEST(ScriptConnections, OneRequestIsAnsweredHoweverTheConnectionIsUsed) {
  ExtractionHarness harness;
  if (!harness.skipReason().empty()) GTEST_SKIP() << harness.skipReason();
  harness.offerLines(harness.exitSafeLines(2));
  harness.seedToday(harness.exitSafeLines(2));
  const auto api = harness.apiPort();
  const std::string port = std::to_string(harness.firstPort());
  const std::string token = std::string(api::kApiTokenHeader) + ": " + harness.engine().apiToken() + "\r\n";
  const std::vector<ConnectionCase> connections = {
      {"HTTP/1.0", "HTTP/1.0", "", false},
      {"HTTP/1.1, Connection: close", "HTTP/1.1", "Connection: close\r\n", false},
      {"HTTP/1.0, write side shut", "HTTP/1.0", "", true},
      {"HTTP/1.1, Connection: close, write side shut", "HTTP/1.1", "Connection: close\r\n", true},
      {"HTTP/1.1 kept alive, write side shut", "HTTP/1.1", "", true},
  };
  const std::vector<std::pair<const char*, std::string>> routes = {
      {"GET", "/v1/ips?num=1&port=" + port},
      {"GET", "/v1/today_random_ip?num=1&port=" + port},
      {"GET", "/v1/today_proxy_list?num=1"},
      {"GET", "/v1/today_custom_ip?sn=" + harness.exitSafeLines(1)[0].sn + "&port=" + port},
      {"POST", "/api/get_server_status"},
      {"POST", "/api/del_port_session"},
      {"POST", "/api/stop_port_check"},
  };
  for (const auto& c : connections) {
    for (const auto& [method, target] : routes) {
      const bool post = std::string(method) == "POST";
      RawClient client(api);
      client.send(std::string(method) + " " + target + " " + c.version + "\r\nHost: 127.0.0.1:" +
                  std::to_string(api) + "\r\n" + c.headers +
                  (post ? token + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                              std::to_string(5 + port.size()) + "\r\n\r\nport=" + port
                        : std::string("\r\n")));
      if (c.shutWrite) client.shutdownWrite();
      const std::string answer = client.receiveAll(30000);
      EXPECT_EQ(statusesIn(answer), std::vector<unsigned>{200}) << c.name << ": " << target << "\n" << answer;
    }
  }
}

// Several requests on one kept connection, each read before the next, and 50 sent at once
// and read in order: each reply is the one its request asked for.
TEST(ScriptConnections, KeptAliveAndPipelinedRequestsAreAnsweredInOrder) {
  ExtractionHarness harness;
  if (!harness.skipReason().empty()) GTEST_SKIP() << harness.skipReason();
  const auto lines = harness.exitSafeLines(5);
  harness.seedToday(lines);
  const auto api = harness.apiPort();
  // num=k lists k lines: the reply shows which request it answers.
  const auto request = [&](int k) {
    return getHead("/v1/today_proxy_list?num=" + std::to_string(k), "HTTP/1.1", api, "");
  };
  const auto expectedBody = [&](int k) {
    std::string body;
    for (int i = 0; i < k; ++i) body += lines[static_cast<std::size_t>(i)].sn + ":" + lines[static_cast<std::size_t>(i)].ip + "\r\n";
    return body;
  };
  const auto replyOf = [&](int k) {
    const std::string body = expectedBody(k);
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };

  RawClient kept(api);
  for (int k = 1; k <= 5; ++k) {
    kept.send(request(k));
    const std::string wanted = replyOf(k);
    std::string got;
    while (got.find(wanted) == std::string::npos) {
      const std::string more = kept.receive(1, 10000);
      if (more.empty()) break;
      got += more;
    }
    EXPECT_EQ(statusOf(got), 200u) << "request " << k << " on the kept connection";
    EXPECT_NE(got.find(wanted), std::string::npos) << "request " << k << ": " << got;
  }

  std::string pipelined;
  std::string wanted;
  for (int i = 0; i < 50; ++i) {
    pipelined += request(i % 5 + 1);
    wanted += replyOf(i % 5 + 1);
  }
  RawClient batch(api);
  batch.send(pipelined + getHead("/v1/today_proxy_list?num=1", "HTTP/1.1", api, "Connection: close\r\n"));
  const std::string answer = batch.receiveAll(60000);
  EXPECT_EQ(statusesIn(answer), std::vector<unsigned>(51, 200u));
  std::string bodies;
  for (std::size_t at = answer.find("Content-Length: "); at != std::string::npos;
       at = answer.find("Content-Length: ", at + 1)) {
    const auto end = answer.find("\r\n\r\n", at);
    const auto length = std::stoul(answer.substr(at + 16));
    bodies += "Content-Length: " + std::to_string(length) + "\r\n\r\n" + answer.substr(end + 4, length);
  }
  EXPECT_EQ(bodies, wanted + replyOf(1)) << "the replies in the order of the requests";
}

// The socket behind a descriptor, as its inode: a descriptor's number is soon reused.
ino_t inodeOf(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 ? status.st_ino : 0;
}

bool processHoldsSocket(ino_t inode) {
  const std::string name = "socket:[" + std::to_string(inode) + "]";
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored).string() == name) return true;
  }
  return false;
}

bool showsReset(int descriptor) {
  pollfd shown{descriptor, 0, 0};
  return ::poll(&shown, 1, 0) == 1 && (shown.revents & (POLLHUP | POLLERR)) != 0;
}

struct LeavingCase {
  const char* name;
  std::string target;
  std::string heldStep;  // the service request whose answer the engine waits for as its caller resets
};

// A script that resets its connection (SO_LINGER 0) after its call was taken up, while the
// engine waits for the service on the step before it spends: the stand-in holds that answer
// until the engine's socket shows the reset. Once the engine has finished with the call,
// nothing is bound for it, nothing charged (no today-list report) and, reset before the draw,
// nothing drawn.
TEST(ScriptConnections, ACallerThatResetsBeforeTheSpendGetsNothingBoundOrCharged) {
  ExtractionHarness harness;
  if (!harness.skipReason().empty()) GTEST_SKIP() << harness.skipReason();
  const auto lines = harness.exitSafeLines(1);
  harness.seedToday(lines);
  const auto api = harness.apiPort();
  const int bound = harness.firstPort();
  const std::string port = std::to_string(bound);
  const std::vector<LeavingCase> cases = {
      {"a draw, reset during its balance gate", "/v1/ips?num=1&port=" + port, "/api/socks_ip"},
      {"a draw, reset during its line list", "/v1/ips?num=1&port=" + port, "/api/v2/get_line_list"},
      {"today's random IP, reset during the today list", "/v1/today_random_ip?num=1&port=" + port, "/api/get_tl"},
      {"today's IP by serial number, reset during the today list",
       "/v1/today_custom_ip?sn=" + lines[0].sn + "&port=" + port, "/api/get_tl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness.engine().freePort(bound);
    harness.service().clearScripts();
    harness.service().clearRecords();
    auto released = std::make_shared<std::atomic<bool>>(false);
    const bool holdsLines = c.heldStep == "/api/v2/get_line_list";
    harness.offerLines(lines, holdsLines ? released : nullptr);
    if (!holdsLines) {
      sandbox::ScriptedReply held;
      held.heldUntil = released;
      harness.service().script(c.heldStep, held);
    }
    Waiting caller(api, getHead(c.target, "HTTP/1.1", api, ""));
    ASSERT_EQ(harness.awaitRecords(c.heldStep, 1).size(), 1u) << "the call was taken up";
    const int engineSide = serverSideOf(caller);
    ASSERT_GE(engineSide, 0);
    const ino_t socket = inodeOf(engineSide);
    caller.reset();
    EXPECT_TRUE(api::testing::eventually([&] { return showsReset(engineSide); }));
    released->store(true);
    ASSERT_TRUE(api::testing::eventually([&] { return !processHoldsSocket(socket); })) << "the engine is done";
    EXPECT_FALSE(harness.engine().session(bound)->isBound()) << "nothing bound";
    EXPECT_TRUE(harness.records("/api/put_tl").empty()) << "nothing charged";
    EXPECT_TRUE(harness.records("/v2/log/tiqu").empty()) << "no extraction reported";
    if (c.heldStep == "/api/socks_ip") {
      EXPECT_TRUE(harness.records("/api/v2/get_line_list").empty()) << "nothing drawn";
    }
  }
}

}  // namespace
}  // namespace engine::testing
