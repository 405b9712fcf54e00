// What the admission tells the log: the cap's line and the first of each crowding kind once
// per busy period, which lasts until the open connections are down to three quarters of the
// cap, and the summary of what was counted instead.
#include "newProxy/CallerAdmission.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "newProxy/AccessRule.h"

namespace engine {
namespace {

const auto kLoopback = boost::asio::ip::make_address("127.0.0.1");

constexpr std::size_t kCap = 8;

// An admission with a cap of 8, holding its open tickets.
class FullAdmission : public ::testing::Test {
 protected:
  void fill() {
    while (open.size() < kCap) {
      auto ticket = admission.admit(kLoopback, 10);
      ASSERT_TRUE(ticket);
      open.push_back(std::move(*ticket));
    }
  }
  void closeDownTo(std::size_t count) { open.erase(open.begin() + static_cast<std::ptrdiff_t>(count), open.end()); }
  // How many "connection limit reached" lines one refused caller writes.
  std::size_t limitLinesOfARefusal() {
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(admission.admit(kLoopback, 10));
    std::string out = ::testing::internal::GetCapturedStdout();
    std::size_t lines = 0;
    for (auto at = out.find("connection limit reached"); at != std::string::npos; at = out.find("connection limit reached", at + 1)) {
      ++lines;
    }
    return lines;
  }

  const AccessRule access{EngineSettings{}, {}};
  CallerAdmission admission{"local API", access, AdmissionLimits{kCap, 0, 0, 0}};
  std::vector<CallerAdmission::Ticket> open;
};

TEST_F(FullAdmission, TellsEachKindOncePerBusyPeriod) {
  fill();
  EXPECT_EQ(limitLinesOfARefusal(), 1u);
  EXPECT_EQ(limitLinesOfARefusal(), 0u);
  EXPECT_TRUE(admission.firstOfBusyPeriod(Unlogged::ToldUnavailable));
  EXPECT_FALSE(admission.firstOfBusyPeriod(Unlogged::ToldUnavailable));
  EXPECT_TRUE(admission.firstOfBusyPeriod(Unlogged::MadeRoom)) << "each kind has its first";
  EXPECT_FALSE(admission.firstOfBusyPeriod(Unlogged::MadeRoom));

  // A place freed and taken again, as under a flood, does not end the busy period.
  closeDownTo(7);
  fill();
  EXPECT_EQ(limitLinesOfARefusal(), 0u);
  closeDownTo(7);
  EXPECT_FALSE(admission.firstOfBusyPeriod(Unlogged::ToldUnavailable));

  // Down to three quarters of the cap it is over: the next crowding is told again.
  closeDownTo(6);
  EXPECT_TRUE(admission.firstOfBusyPeriod(Unlogged::ToldUnavailable));
  EXPECT_TRUE(admission.firstOfBusyPeriod(Unlogged::MadeRoom));
  fill();
  EXPECT_EQ(limitLinesOfARefusal(), 1u);
}

TEST(AdmissionSummary, NamesWhatWasRefusedAndWhatWentUnlogged) {
  struct Case {
    CallerAdmission::Counts counts;
    const char* line;
  };
  const std::vector<Case> cases = {
      {{5, {}, {}}, "local API: 5 connections accepted, 0 refused in the last 60 s"},
      {{5, {2, 1, 0, 0}, {}},
       "local API: 5 connections accepted, 3 refused in the last 60 s: 2 from callers not allowed, 1 over the cap"},
      {{300, {0, 40, 0, 0}, {900, 0, 12}},
       "local API: 300 connections accepted, 40 refused in the last 60 s: 40 over the cap; 900 requests not logged, "
       "12 more closed to make room"},
      {{0, {}, {0, 7, 0}}, "local API: 0 connections accepted, 0 refused in the last 60 s; 7 more told 503"},
  };
  for (const auto& c : cases) EXPECT_EQ(admissionSummary("local API", c.counts, std::chrono::seconds(60)), c.line);
}

TEST(AdmissionSummary, TakesWhatWasCountedOnce) {
  const AccessRule access(EngineSettings{}, {});
  CallerAdmission admission("local API", access, AdmissionLimits{8, 0, 0, 0});
  for (int i = 0; i < 3; ++i) admission.countUnlogged(Unlogged::Request);
  admission.countUnlogged(Unlogged::MadeRoom);
  const auto counts = admission.takeCounts();
  EXPECT_EQ(counts.unlogged, (std::array<std::size_t, kUnloggedKinds>{3, 0, 1}));
  EXPECT_EQ(admission.takeCounts().unlogged, (std::array<std::size_t, kUnloggedKinds>{}));
}

}  // namespace
}  // namespace engine
