// The local API crowded by local callers: how many lines callers without the token may write.
#include "ApiServer.h"
#include "LocalCallerGate.h"
#include "newProxy/AccessRule.h"
#include "newProxy/CallerAdmission.h"
#include "testing/ApiServerTestKit.h"
#include "testing/RawHttp.h"
#include "testing/ServerThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace engine::api {
namespace {

namespace http = boost::beast::http;
using engine::testing::formPost;
using engine::testing::rawExchange;
using namespace engine::api::testing;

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
