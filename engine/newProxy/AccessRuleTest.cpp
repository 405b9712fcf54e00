#include "newProxy/AccessRule.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using boost::asio::ip::make_address;

struct AccessCase {
  const char* peer;
  bool lanSharing;
  const char* allowList;
  bool allowed;
};

TEST(AccessRule, LoopbackAndOwnAddressesAlwaysOthersOnlyWithSharingAndTheList) {
  const std::vector<boost::asio::ip::address> own = {make_address("192.168.1.5"), make_address("fd00::5")};
  const std::vector<AccessCase> cases = {
      {"127.0.0.1", false, "", true},
      {"127.8.9.1", false, "", true},
      {"::1", false, "", true},
      {"::ffff:127.0.0.1", false, "", true},
      {"192.168.1.5", false, "", true},
      {"::ffff:192.168.1.5", false, "", true},
      {"fd00::5", false, "", true},
      {"192.168.1.6", false, "", false},
      {"10.0.0.1", false, "10.0.0.0/8", false},
      {"192.168.1.6", true, "", true},
      {"192.168.1.6", true, "192.168.1.0/24", true},
      {"::ffff:192.168.1.6", true, "192.168.1.0/24", true},
      {"192.168.2.6", true, "192.168.1.0/24, 10.0.0.7", false},
      {"10.0.0.7", true, "192.168.1.0/24, 10.0.0.7", true},
      {"fd00::9", true, "fd00::/64", true},
      {"fe80::9", true, "fd00::/64", false},
  };
  for (const auto& c : cases) {
    // Fresh settings for each case, so no list carries over from the one before.
    EngineSettings settings;
    settings.lanSharing = c.lanSharing;
    ASSERT_TRUE(EngineSettings::parseAllowList(c.allowList, settings.lanAllowList)) << c.allowList;
    const AccessRule rule(settings, own);
    EXPECT_EQ(rule.allows(make_address(c.peer)), c.allowed) << c.peer << " sharing " << c.lanSharing << " list '"
                                                          << c.allowList << "'";
  }
}

TEST(AccessRule, MalformedAllowListIsRejectedWhole) {
  std::vector<AllowedNetwork> list;
  EXPECT_FALSE(EngineSettings::parseAllowList("10.0.0.0/8, not-an-address", list));
  EXPECT_FALSE(EngineSettings::parseAllowList("10.0.0.0/33", list));
  // The first input starts with a valid network, so this also proves that nothing parsed before
  // the error is kept.
  EXPECT_TRUE(list.empty());
}

TEST(AccessRule, MachineAddressesIncludeLoopback) {
  const auto addresses = AccessRule::machineAddresses();
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), make_address("127.0.0.1")), addresses.end());
}

}  // namespace
}  // namespace engine
