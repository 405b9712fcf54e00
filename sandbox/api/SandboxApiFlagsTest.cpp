/*
 * Runs the flag parser over a table of flags and values, with fresh options for each row so that
 * no host or port carries over, and then checks the two path flags.
 */
#include "SandboxApiFlags.h"

#include <gtest/gtest.h>

namespace sandbox {
namespace {

TEST(SandboxApiFlags, ReadsListenAddressesAndPaths) {
  struct Case {
    std::string flag;
    std::string value;
    FlagResult result;
    std::string host;
    std::uint16_t resource;
    std::optional<std::uint16_t> pcTls;
  };
  // The refused rows fail for different reasons: 70000 is above 65535, ":80" has a colon but no
  // host, and an empty value has no port. "[::1]:0" must give a set TLS port of 0, which differs
  // from the unset optional.
  const std::vector<Case> cases = {
      {"--resource-listen", "127.0.0.1:18080", FlagResult::applied, "127.0.0.1", 18080, std::nullopt},
      {"--resource-listen", "18081", FlagResult::applied, "127.0.0.1", 18081, std::nullopt},
      {"--pc-tls-listen", "[::1]:0", FlagResult::applied, "::1", 0, 0},
      {"--pc-tls-listen", "localhost:18443", FlagResult::applied, "localhost", 0, 18443},
      {"--resource-listen", "127.0.0.1:70000", FlagResult::invalid, "127.0.0.1", 0, std::nullopt},
      {"--resource-listen", ":80", FlagResult::invalid, "127.0.0.1", 0, std::nullopt},
      {"--resource-listen", "", FlagResult::invalid, "127.0.0.1", 0, std::nullopt},
      {"--exit-listen", "127.0.0.1:1080", FlagResult::notMine, "127.0.0.1", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag + " " + c.value);
    SandboxApiOptions options;
    std::string error;
    EXPECT_EQ(applySandboxApiFlag(options, c.flag, c.value, error), c.result);
    // A flag that is not ours leaves error empty too.
    EXPECT_EQ(error.empty(), c.result != FlagResult::invalid);
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.resourcePort, c.resource);
    EXPECT_EQ(options.pcTlsPort, c.pcTls);
  }
  SandboxApiOptions options;
  std::string error;
  EXPECT_EQ(applySandboxApiFlag(options, "--tls-cert-out", "/tmp/c.pem", error), FlagResult::applied);
  EXPECT_EQ(options.tlsCertOut, "/tmp/c.pem");
  EXPECT_EQ(applySandboxApiFlag(options, "--records-out", "", error), FlagResult::invalid);
}

}  // namespace
}  // namespace sandbox
