// The local API crowded by local callers: which connection makes room for a newcomer at the
// cap, how a caller told 503 reads it, that a caller gone before its call is served is not
// served, and how many lines callers without the token may write.
#include "ApiServer.h"
#include "LocalCallerGate.h"
#include "newProxy/AccessRule.h"
#include "newProxy/CallerAdmission.h"
#include "testing/ApiServerTestKit.h"
#include "testing/RawHttp.h"
#include "testing/ServerThreads.h"
#include "testing/WaitingCaller.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::api {
namespace {

namespace http = boost::beast::http;
using engine::testing::formPost;
using engine::testing::rawExchange;
using engine::testing::Waiting;
using namespace engine::api::testing;

// What a connection holding a place is doing when a newcomer finds the cap reached.
enum class Holding {
  unfinished,  // has sent part of a request
  queued,      // its whole request waits for its turn
};

struct EvictionCase {
  const char* name;
  std::vector<Holding> connections;  // opened in this order
  std::size_t goes;                  // the one that makes room
};

// At the cap a newcomer takes the place of a connection that has not sent a whole request, the
// one that has waited longest, before any whose request waits its turn, and of those the newest
// goes: a flood's connections are new, a script that asked first keeps its place. One thread
// serves them all, so a call of the application answered on its kept connection shows that the
// server has read what every connection sent before it.
TEST(ApiCrowding, ANewcomerAtTheCapTakesThePlaceOfTheOneToGoFirst) {
  const std::vector<EvictionCase> cases = {
      {"an unfinished request before an older one waiting its turn", {Holding::queued, Holding::unfinished}, 1},
      {"the newest of those waiting their turn", {Holding::queued, Holding::queued, Holding::queued}, 2},
      {"the longest unfinished, whatever waits its turn",
       {Holding::unfinished, Holding::queued, Holding::unfinished}, 0},
      {"the one unfinished among those waiting",
       {Holding::queued, Holding::queued, Holding::unfinished, Holding::queued}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything the server's coroutines touch outlives its threads.
    HeldRoute held;
    const AccessRule access(EngineSettings{}, {});
    // One place for the call being served, which holds the only turn, and one for each case.
    CallerAdmission admission("local API", access, AdmissionLimits{1 + c.connections.size(), 0, 0, 0});
    engine::testing::ServerThreads threads(1);
    auto router = std::make_shared<ApiRouter>();
    router->add(http::verb::get, "/held", held.handler());
    router->add(http::verb::post, "/echo", [](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
      co_return ApiReply{200, "text/plain", "echo"};
    });
    router->add(http::verb::post, "/api/change", [](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
      co_return ApiReply{200, "text/plain", "changed"};
    });
    const RouteGate gate = localCallerGate(kToken);
    router->guard("/api/", gate);
    ApiServerLimits limits;
    limits.untrustedAtOnce = 1;
    limits.readDeadline = std::chrono::seconds(60);  // the connections end by the eviction alone
    ApiServer server([&] { return threads.next(); }, router, [](std::string_view) {}, limits, &admission,
                     applicationCallOf(gate));
    ASSERT_EQ(server.listen(0), "");
    const std::uint16_t port = server.port();
    Waiting application(port, applicationPost("/api/change", port));
    ASSERT_EQ(application.reply(), "HTTP/1.1 200 OK changed");
    Waiting served(port, getRequest("/held"));
    ASSERT_TRUE(eventually([&] { return held.running.load() == 1; }));

    std::vector<std::unique_ptr<Waiting>> holding;
    std::size_t queued = 0;
    for (const Holding kind : c.connections) {
      if (kind == Holding::queued) {
        holding.push_back(std::make_unique<Waiting>(port, getRequest("/held")));
        ++queued;
        ASSERT_TRUE(eventually([&] { return server.callsWaiting() == queued; }));
      } else {
        holding.push_back(std::make_unique<Waiting>(port, "POST /echo HTTP/1.1\r\nHost: h\r\n"));
        application.send(applicationPost("/api/change", port));
        ASSERT_EQ(application.reply(), "HTTP/1.1 200 OK changed");
      }
    }
    ASSERT_EQ(admission.active(), 1 + c.connections.size()) << "the application's connection is not counted";

    Waiting newcomer(port);
    EXPECT_EQ(holding[c.goes]->untilClosed(), kUnavailable);
    for (std::size_t i = 0; i < holding.size(); ++i) {
      if (i != c.goes) {
        EXPECT_FALSE(holding[i]->closedWithin(0)) << "connection " << i;
      }
    }
    EXPECT_FALSE(served.closedWithin(0)) << "the one being served kept its place";
    held.released = true;
    EXPECT_EQ(served.reply(), "HTTP/1.1 200 OK held");
  }
}

// A caller whose queue is full is told 503 while more of its pipelined requests wait unread in
// the socket, and goes on writing a moment: it reads the 503 and then an orderly end of stream.
// Closed with those bytes unread, the connection would be reset, its writes refused and its
// reply lost to many clients.
TEST(ApiCrowding, ACallerToldToComeBackReadsItWhileItStillSends) {
  HeldRoute held;
  engine::testing::ServerThreads threads(1);
  auto router = std::make_shared<ApiRouter>();
  router->add(http::verb::get, "/held", held.handler());
  ApiServerLimits limits;
  limits.untrustedAtOnce = 1;
  limits.untrustedQueued = 0;
  ApiServer server([&] { return threads.next(); }, router, [](std::string_view) {}, limits);
  ASSERT_EQ(server.listen(0), "");
  Waiting served(server.port(), getRequest("/held"));
  ASSERT_TRUE(eventually([&] { return held.running.load() == 1; }));

  // More than the server reads at once (its head limit), less than it drains before the close.
  std::string pipelined = getRequest("/held");
  while (pipelined.size() < 40 * 1024) pipelined += getRequest("/more");
  Waiting caller(server.port(), pipelined);
  pollfd ended{caller.descriptor(), POLLRDHUP, 0};
  ASSERT_EQ(::poll(&ended, 1, 5000), 1) << "the server shut its side";
  EXPECT_TRUE(caller.send(std::string(8 * 1024, 'x'))) << "the connection took what the caller still sent";
  bool endedCleanly = false;
  EXPECT_EQ(caller.untilClosed(endedCleanly), kUnavailable);
  EXPECT_TRUE(endedCleanly) << "an end of stream, not a reset";
  held.released = true;
  EXPECT_EQ(served.reply(), "HTTP/1.1 200 OK held");
}

struct LeavingCase {
  const char* name;
  bool withToken;
  bool reset;   // else the caller shuts its write side
  bool served;
};

// A caller that resets its connection after its request is not served, with the token or
// without: its binding or its draw would be made for nobody. One that shuts only its write side
// is served. The application's gate is where the server is held (it runs once the request is
// read): the caller leaves, and once the server's socket shows it, the server goes on.
TEST(ApiCrowding, ACallerThatResetsBeforeItsCallIsServedIsNotServed) {
  const std::vector<LeavingCase> cases = {
      {"reset, with the token", true, true, false},
      {"reset, without the token", false, true, false},
      {"write side shut, with the token", true, false, true},
      {"write side shut, without the token", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> calls{0};
    std::promise<void> reached;
    std::promise<void> goOn;
    const std::shared_future<void> goingOn = goOn.get_future().share();
    const AccessRule access(EngineSettings{}, {});
    CallerAdmission admission("local API", access, AdmissionLimits{8, 0, 0, 0});
    engine::testing::ServerThreads threads(1);
    auto router = std::make_shared<ApiRouter>();
    const auto count = [&calls](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
      ++calls;
      co_return ApiReply{200, "text/plain", "counted"};
    };
    router->add(http::verb::post, "/api/change", count);
    router->add(http::verb::post, "/count", count);
    const RouteGate gate = localCallerGate(kToken);
    router->guard("/api/", gate);
    const ApplicationCall held = [&, goingOn](const ApiCall& call) {
      reached.set_value();
      goingOn.wait();
      return !gate(call).has_value();
    };
    ApiServer server([&] { return threads.next(); }, router, [](std::string_view) {}, ApiServerLimits{}, &admission,
                     held);
    ASSERT_EQ(server.listen(0), "");
    const std::uint16_t port = server.port();
    Waiting caller(port, c.withToken ? applicationPost("/api/change", port) : formPost("/count", port, "", ""));
    ASSERT_EQ(reached.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const int serverSide = engine::testing::serverSideOf(caller);
    ASSERT_GE(serverSide, 0);
    pollfd shown{serverSide, static_cast<short>(c.reset ? 0 : POLLRDHUP), 0};
    if (c.reset) {
      caller.reset();
    } else {
      caller.shutWrite();
    }
    EXPECT_TRUE(eventually([&] {
      shown.revents = 0;
      return ::poll(&shown, 1, 0) == 1 && (shown.revents & (c.reset ? POLLHUP | POLLERR : POLLRDHUP)) != 0;
    }));
    goOn.set_value();
    if (!c.reset) {
      EXPECT_EQ(caller.reply(), "HTTP/1.1 200 OK counted");
    }
    ASSERT_TRUE(eventually([&] { return admission.active() == 0; })) << "the server is done with the connection";
    EXPECT_EQ(calls.load(), c.served ? 1 : 0);
  }
}

// Callers without the token write their access lines up to the rate, and the admission's
// summary counts the rest; each call of the application keeps its line.
TEST(ApiCrowding, CallersWithoutTheTokenWriteTheirLinesUpToARate) {
  std::mutex logMu;
  std::vector<std::string> log;
  const AccessRule access(EngineSettings{}, {});
  CallerAdmission admission("local API", access, AdmissionLimits{64, 0, 0, 0});
  engine::testing::ServerThreads threads;
  auto router = std::make_shared<ApiRouter>();
  router->add(http::verb::post, "/api/change", [](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
    co_return ApiReply{200, "text/plain", "changed"};
  });
  const RouteGate gate = localCallerGate(kToken);
  router->guard("/api/", gate);
  const auto linesWith = [&](const std::string& text) {
    std::lock_guard lock(logMu);
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](const auto& line) { return line.find(text) != std::string::npos; }));
  };
  ApiServerLimits limits;
  limits.untrustedLinesPerSecond = 5;
  ApiServer server([&] { return threads.next(); }, router,
                   [&](std::string_view line) {
                     std::lock_guard lock(logMu);
                     log.emplace_back(line);
                   },
                   limits, &admission, applicationCallOf(gate));
  ASSERT_EQ(server.listen(0), "");
  const std::uint16_t port = server.port();
  constexpr std::size_t kOthers = 40;
  constexpr std::size_t kApplication = 10;
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kOthers; ++i) {
    ASSERT_EQ(rawExchange("127.0.0.1", port, "GET /nothing HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n").status,
              404u);
  }
  for (std::size_t i = 0; i < kApplication; ++i) {
    ASSERT_EQ(rawExchange("127.0.0.1", port, formPost("/api/change", port, tokenLine(), "")).status, 200u);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const std::size_t written = linesWith("\"/nothing\"");
  EXPECT_GE(written, limits.untrustedLinesPerSecond) << "a second's worth at once";
  EXPECT_LE(written, limits.untrustedLinesPerSecond + static_cast<std::size_t>(seconds * 5.0) + 1);
  EXPECT_EQ(written + admission.takeCounts().unlogged[static_cast<std::size_t>(Unlogged::Request)], kOthers)
      << "every line left out is counted";
  EXPECT_EQ(linesWith("\"/api/change\""), kApplication);
}

}  // namespace
}  // namespace engine::api
