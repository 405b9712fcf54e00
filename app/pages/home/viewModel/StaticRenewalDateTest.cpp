// The expiry a renewal gives and the date the renewal dialog writes for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "pages/home/viewModel/StaticRenewalDate.h"

namespace app {
namespace {

constexpr std::int64_t kDay = 86400;
// 2025-03-06 20:00 UTC, already 2025-03-07 in Taipei.
constexpr std::int64_t kNow = 1741291200;

// Runs the test in a zone whose date differs from UTC's in the evening, then restores the zone.
class StaticRenewalDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) saved_ = zone;
    setenv("TZ", "Asia/Taipei", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> saved_;
};

TEST_F(StaticRenewalDateTest, ExtendsFromTheLaterOfTheEndAndNowAndWritesTheLocalDate) {
  struct Case {
    std::int64_t expired;
    std::int64_t days;
    std::int64_t expiry;
    const char* shown;
  };
  const Case cases[] = {
      {kNow - 10 * kDay, 30, kNow + 30 * kDay, "2025/04/06"},    // ran out: from now
      {kNow - 1, 90, kNow + 90 * kDay, "2025/06/05"},
      {0, 7, kNow + 7 * kDay, "2025/03/14"},                     // no expiry known: from now
      {kNow, 1, kNow + kDay, "2025/03/08"},
      {kNow + 5 * kDay, 30, kNow + 35 * kDay, "2025/04/11"},     // running: from its end
      {kNow + 400 * kDay, 365, kNow + 765 * kDay, "2027/04/11"},
  };
  for (const auto& c : cases) {
    const auto expiry = renewedExpiry(c.expired, kNow, c.days);
    EXPECT_EQ(expiry, c.expiry) << c.expired << " + " << c.days;
    EXPECT_EQ(expiryDateText(expiry).toStdString(), c.shown) << c.expired << " + " << c.days;
  }
}

}  // namespace
}  // namespace app
