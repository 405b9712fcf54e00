/*
 * Asks LineRate for bursts of lines at chosen moments and counts how many are granted in each. The
 * moments are offsets from one start time passed to take(), so nothing sleeps.
 */
#include "LineRate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace engine::api {
namespace {

using std::chrono::milliseconds;

// Lines asked for at moments after the first, and how many of them may be written.
struct RateCase {
  const char* name;
  std::size_t perSecond;
  std::vector<std::pair<milliseconds, int>> asks;  // at, how many lines
  std::vector<int> written;                        // of each ask
};

TEST(LineRate, WritesItsRateAndASecondsWorthAtOnce) {
  // After 400 ms at 5 a second, 0.4 * 5 = 2 lines are back. In the late case 3 of 5 are spent at
  // 1000 ms; the ask at 500 ms refills nothing and gets the 2 that are left.
  const std::vector<RateCase> cases = {
      {"a burst takes a second's worth", 5, {{milliseconds(0), 8}}, {5}},
      {"the rate comes back with time", 5, {{milliseconds(0), 5}, {milliseconds(400), 5}}, {5, 2}},
      {"a quiet time saves no more than a second's worth", 5, {{milliseconds(0), 1}, {milliseconds(60000), 9}}, {1, 5}},
      {"a moment that comes late to the lock spends what is there", 5,
       {{milliseconds(1000), 3}, {milliseconds(500), 3}}, {3, 2}},
      {"no rate writes nothing", 0, {{milliseconds(0), 3}, {milliseconds(5000), 3}}, {0, 0}},
  };
  for (const auto& c : cases) {
    // A new LineRate for each case, so each starts with a full second's worth.
    LineRate rate(c.perSecond);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < c.asks.size(); ++i) {
      int written = 0;
      for (int line = 0; line < c.asks[i].second; ++line) written += rate.take(start + c.asks[i].first) ? 1 : 0;
      EXPECT_EQ(written, c.written[i]) << c.name << ", ask " << i;
    }
  }
}

}  // namespace
}  // namespace engine::api
