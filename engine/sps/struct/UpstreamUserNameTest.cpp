/*
 * Compares whole user names for both layouts, with and without check, then with empty and oddly
 * written fields, all starting from one sample set of fields.
 */
#include "struct/UpstreamUserName.h"

#include <gtest/gtest.h>

namespace engine::sps {
namespace {

// The values follow the declaration order of UpstreamFields; as all are strings, reordering the
// struct would still compile and silently shift them.
UpstreamFields aliceFields(std::string sn, std::string ipTime) {
  return {std::move(sn), "s9", "US", "Texas", "u42", std::move(ipTime), "203.0.113.5", "1"};
}

TEST(UpstreamUserName, BuildsTheFourForms) {
  struct Case {
    const char* label;
    UpstreamFields fields;
    bool check;
    const char* expected;
  };
  // The static rows lose City and Server, and "Static" shows that the match is case-sensitive.
  const Case cases[] = {
      {"relay ISP", aliceFields("a1b2", "21600"), false, "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1"},
      {"relay static", aliceFields("static", "86400"), false, "alice-static-US-u42-86400-203.0.113.5-1"},
      {"check ISP", aliceFields("a1b2", "21600"), true, "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-AUTH"},
      {"check static", aliceFields("static", "86400"), true, "alice-static-US-u42-86400-203.0.113.5-AUTH"},
      {"Static is not static", aliceFields("Static", "86400"), false,
       "alice-US-Texas-Static-s9-u42-86400-203.0.113.5-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpstreamUserName("alice", c.fields, c.check), c.expected) << c.label;
}

TEST(UpstreamUserName, KeepsEmptyFieldsAndFieldsAsWritten) {
  auto fields = aliceFields("a1b2", "21600");
  fields.City.clear();
  EXPECT_EQ(UpstreamUserName("alice", fields), "alice-US--a1b2-s9-u42-21600-203.0.113.5-1");
  fields.City = " San-Antonio ";
  EXPECT_EQ(UpstreamUserName("alice", fields), "alice-US- San-Antonio -a1b2-s9-u42-21600-203.0.113.5-1");
  // Nine empty fields give eight dashes; an empty Sn selects the ISP form.
  EXPECT_EQ(UpstreamUserName("", UpstreamFields{}), "--------");
}

}  // namespace
}  // namespace engine::sps
