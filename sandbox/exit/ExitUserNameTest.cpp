/*
 * Runs parseExitUserName over a table of names it must split into fields and a list it must turn
 * down, both against the same two accounts.
 */
#include "ExitUserName.h"

#include <gtest/gtest.h>

namespace sandbox {
namespace {

// The dash inside "bob-x" shows that the account is matched as a whole prefix, not cut at the
// first dash.
const std::vector<std::string> kAccounts = {"alice", "bob-x"};

TEST(ExitUserName, AcceptsTheAccountsForms) {
  struct Case {
    const char* userName;
    const char* account;
    ExitLineKind kind;
    bool check;
    const char* country;
    const char* sessionId;
  };
  // With the account and its dash removed, the device identifier row splits into 12 parts for 8
  // ISP fields, so 12 - 8 + 1 = 5 of them are joined again as the session id.
  const Case cases[] = {
      {"alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1", "alice", ExitLineKind::Isp, false, "US", "u42"},
      {"alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-AUTH", "alice", ExitLineKind::Isp, true, "US", "u42"},
      {"alice-static-US-u42-86400-203.0.113.5-1", "alice", ExitLineKind::Static, false, "US", "u42"},
      {"alice-static-US-u42-86400-203.0.113.5-AUTH", "alice", ExitLineKind::Static, true, "US", "u42"},
      {"alice-US--a1b2-s9-u42-21600-203.0.113.5-1", "alice", ExitLineKind::Isp, false, "US", "u42"},
      {"alice--------1", "alice", ExitLineKind::Isp, false, "", ""},
      {"bob-x-DE-Berlin-sn-srv-s1-21600-198.51.100.1-1", "bob-x", ExitLineKind::Isp, false, "DE", "s1"},
      // Device identifiers as session ids carry dashes of their own.
      {"alice-US-Texas-a1b2-s9-0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9-21600-203.0.113.5-1", "alice",
       ExitLineKind::Isp, false, "US", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"},
      {"alice-static-US-sess-7-86400--AUTH", "alice", ExitLineKind::Static, true, "US", "sess-7"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseExitUserName(c.userName, kAccounts);
    // Stops the test at a failed parse, since the lines below dereference the result.
    ASSERT_TRUE(parsed) << c.userName;
    EXPECT_EQ(parsed->account, c.account) << c.userName;
    EXPECT_EQ(parsed->kind, c.kind) << c.userName;
    EXPECT_EQ(parsed->check, c.check) << c.userName;
    EXPECT_EQ(parsed->field("Country"), c.country) << c.userName;
    EXPECT_EQ(parsed->field("SessionId"), c.sessionId) << c.userName;
  }
  // Repeats the first row of the table, so the loop has already shown that this parse succeeds.
  const auto isp = parseExitUserName("alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1", kAccounts);
  EXPECT_EQ(isp->field("City"), "Texas");
  EXPECT_EQ(isp->field("Sn"), "a1b2");
  EXPECT_EQ(isp->field("Server"), "s9");
  EXPECT_EQ(isp->field("IpTime"), "21600");
  EXPECT_EQ(isp->field("Ip"), "203.0.113.5");
  EXPECT_EQ(isp->field("Deduction"), "1");
}

TEST(ExitUserName, RefusesEverythingElse) {
  // Names ending in "-x-1" have enough parts, but the extra one shifts the address into IpTime,
  // where its dots fail the digits check. "Static" with a capital is read as an ISP line and has
  // only 6 of the 8 parts.
  const char* refused[] = {
      "alice",
      "alice-",
      "mallory-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1",
      "alicex-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1",
      "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-2",
      "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-auth",
      "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5",
      "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-x-1",
      "alice-Static-US-u42-86400-203.0.113.5-1",
      "alice-static-US-u42-86400-1",
      "alice-static-US-u42-86400-203.0.113.5-x-1",
      "ALICE-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1",
      "bob-DE-Berlin-sn-srv-s1-21600-198.51.100.1-1",
      "",
  };
  for (const char* userName : refused) EXPECT_FALSE(parseExitUserName(userName, kAccounts)) << userName;
}

}  // namespace
}  // namespace sandbox
