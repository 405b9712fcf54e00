// When the proxy ports give memory back: after a fall of their connections, told by the peak the
// admission saw since it was last asked.
#include "newProxy/MemoryReturn.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include "newProxy/AccessRule.h"

namespace engine {
namespace {

TEST(MemoryReturn, OnlyAFarFallGivesMemoryBack) {
  struct Case {
    std::size_t peak, now;
    bool fell;
  } cases[] = {
      {9000, 0, true}, {9000, 4500, true}, {9000, 4501, false}, {512, 0, true},  {512, 256, true},
      {600, 344, false}, {255, 0, false},  {0, 0, false},       {40, 2, false},
  };
  for (const auto& c : cases) EXPECT_EQ(connectionsFellFar(c.peak, c.now), c.fell) << c.peak << " -> " << c.now;
}

TEST(MemoryReturn, TheAdmissionTellsThePeakSinceItWasLastAsked) {
  const AccessRule access(EngineSettings{}, {});
  CallerAdmission admission("proxy ports", access, AdmissionLimits{100, 0, 0, 0});
  const auto loopback = boost::asio::ip::make_address("127.0.0.1");
  auto first = admission.admit(loopback, 10);
  {
    auto second = admission.admit(loopback, 11);
    auto third = admission.admit(loopback, 12);
  }
  EXPECT_EQ(admission.takePeak(), 3u);
  EXPECT_EQ(admission.takePeak(), 1u) << "the one still open";
}

}  // namespace
}  // namespace engine
