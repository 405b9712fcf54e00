#include "utils/Socks5Client.h"

#include <gtest/gtest.h>

namespace engine::sps {
namespace {

TEST(SplitHostPort, SplitsNamesAndBracketedLiterals) {
  struct Case {
    const char* address;
    std::optional<std::pair<std::string, std::uint16_t>> expected;
  };
  const Case cases[] = {
      {"h:443", std::pair<std::string, std::uint16_t>{"h", 443}},
      {"10.0.0.1:8080", std::pair<std::string, std::uint16_t>{"10.0.0.1", 8080}},
      {"[::1]:80", std::pair<std::string, std::uint16_t>{"::1", 80}},
      {":80", std::pair<std::string, std::uint16_t>{"", 80}},
      {"h:65535", std::pair<std::string, std::uint16_t>{"h", 65535}},
      {"h", std::nullopt},
      {"h:", std::nullopt},
      {"h:0", std::nullopt},
      {"h:65536", std::nullopt},
      {"h:80x", std::nullopt},
      {"h:-1", std::nullopt},
      {"::1:80", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto split = splitHostPort(c.address);
    ASSERT_EQ(split.has_value(), c.expected.has_value()) << c.address;
    if (!split) continue;
    EXPECT_EQ(split->host, c.expected->first) << c.address;
    EXPECT_EQ(split->port, c.expected->second) << c.address;
  }
}

}  // namespace
}  // namespace engine::sps
