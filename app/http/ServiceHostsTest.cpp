#include <gtest/gtest.h>

#include "http/ServiceHosts.h"

namespace app {
namespace {

TEST(ServiceHosts, OnlyHttpsOrLoopbackHttpIsAccepted) {
  const struct {
    std::string url;
    bool accepted;
  } cases[] = {
      {"https://pc.example.com", true},       {"https://203.0.113.9:8443", true},
      {"http://127.0.0.1:28611", true},       {"http://127.8.9.10", true},
      {"http://localhost:9", true},           {"http://LOCALHOST", true},
      {"http://[::1]:9", true},               {"http://pc.example.com", false},
      {"http://192.168.1.2:8080", false},     {"http://127.0.0.1.example.com", false},
      {"http://localhost.example.com", false}, {"ftp://127.0.0.1", false},
      {"HTTP://pc.example.com", false},       {"https://", false},
      {"pc.example.com", false},              {"", false},
  };
  for (const auto& c : cases) {
    ServiceHosts hosts = ServiceHosts::developmentDefaults();
    hosts.pcSecond = c.url;
    EXPECT_EQ(hosts.refusal().empty(), c.accepted) << c.url;
    if (!c.accepted) {
      EXPECT_NE(hosts.refusal().find("service/pc_host2 or QUENBY_PC_HOST2"), std::string::npos);
    }
  }
  EXPECT_EQ(ServiceHosts::developmentDefaults().refusal(), "");
}

}  // namespace
}  // namespace app
