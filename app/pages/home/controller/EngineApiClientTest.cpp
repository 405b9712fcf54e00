// The application's calls of the engine's API when the engine turns a call away (503, as when
// a crowd of other local callers holds its connections): one more try after the Retry-After,
// within the call's time, against a stand-in of the engine on loopback.
#include "pages/home/controller/EngineApiClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "http/HttpTestSupport.h"
#include "pages/home/controller/HomeTestSupport.h"
#include "utils/store/StoreTestSupport.h"

namespace app {
namespace {

using testing::FakeEngineApi;

struct TurnedAwayCase {
  const char* name;
  int turnedAway;          // calls told 503 before the stand-in answers
  const char* retryAfter;
  int timeoutMs;
  std::string answer;      // the body the caller gets
  std::size_t calls;       // that reach the stand-in
};

TEST(EngineApiClient, ACallTurnedAwayIsMadeOnceMoreAfterItsRetryAfter) {
  testing::ensureCoreApplication();
  const std::string ok = FakeEngineApi::reply(0, "OK", false);
  const std::vector<TurnedAwayCase> cases = {
      {"answered at once", 0, "1", EngineApiClient::kTimeoutMs, ok, 1},
      {"turned away once, answered after a second", 1, "1", EngineApiClient::kTimeoutMs, ok, 2},
      {"turned away twice: the second 503 is the answer", 2, "0", EngineApiClient::kTimeoutMs, "Service Unavailable", 2},
      {"a wait past the call's time is not waited for", 1, "5", 2000, "Service Unavailable", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEngineApi engine;
    engine.turnAway("/api/get_server_status", c.turnedAway, c.retryAfter);
    EngineApiClient client(&engine);
    std::optional<std::string> answer;
    NetError failure;
    bool done = false;
    client.post(
        "/api/get_server_status", std::nullopt,
        [&](const std::optional<std::string>& body, const NetError& error) {
          answer = body;
          failure = error;
          done = true;
        },
        c.timeoutMs);
    ASSERT_TRUE(testing::waitFor([&] { return done; }));
    EXPECT_EQ(failure.code, 0) << failure.message;
    EXPECT_EQ(answer.value_or("(none)"), c.answer);
    const auto calls = engine.callsTo("/api/get_server_status");
    ASSERT_EQ(calls.size(), c.calls);
    if (calls.size() == 2) {
      // A precise timer: the second call never starts before the wait asked for.
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(calls[1].arrived - calls[0].arrived);
      EXPECT_GE(waited.count(), std::stoi(c.retryAfter) * 1000) << waited.count() << " ms";
    }
  }
}

}  // namespace
}  // namespace app
