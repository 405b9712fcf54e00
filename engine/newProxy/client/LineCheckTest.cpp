/*
 * Covers the parts of the line checks that need no working upstream: the choice of target, the
 * refusal of malformed domains, and the probe host setting.
 */
#include "LineCheck.h"
#include "testing/RunAwaitable.h"

#include "newProxy/EngineState.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

TEST(LineCheck, ChoosesTheProbeTarget) {
  struct Case {
    const char* protocol;
    const char* domain;
    const char* target;
  } cases[] = {
      {"https://", "example.com", "example.com:443"}, {"http://", "example.com", "example.com:80"},
      {"HTTPS://", "example.com", "example.com:80"},  {"ftp://", "example.com", "example.com:80"},
      {"https://", "", "probe.test:443"},             {"", "example.com", "probe.test:443"},
      {"", "", "probe.test:443"},
  };
  for (const auto& c : cases) EXPECT_EQ(probeTarget(c.protocol, c.domain, "probe.test"), c.target) << c.protocol << c.domain;
}

TEST(LineCheck, ADomainWithAPortOrPathCannotBeConnectedTo) {
  EngineState state;
  Auth auth;
  auth.SetProxyServer("127.0.0.1", 9);
  // The domain gets ":443" appended unexamined, so the first one becomes "example.com:8080:443".
  // The expected text shows that it fails as a target, not as a connection to the upstream.
  for (const char* domain : {"example.com:8080", "example.com/path", "user@example.com"}) {
    auto error = engine::testing::runAwaitable(
        RefreshUserSn(auth, "u", "p", "https://", domain, Session{}, LineCheckSettings{}, state));
    EXPECT_NE(error.find("invalid target address"), std::string::npos) << domain << ": " << error;
  }
}

TEST(LineCheck, DirectDetectionNeedsAScheme) {
  EngineState state;
  auto error = engine::testing::runAwaitable(HttpDetection("", "127.0.0.1", LineCheckSettings{}, state));
  EXPECT_FALSE(error.empty());
}

TEST(LineCheck, TheProbeHostIsASetting) {
  setenv("QUENBY_ENGINE_PROBE_HOST", "probe.example", 1);
  EXPECT_EQ(LineCheckSettings::fromEnvironment().probeHost, "probe.example");
  // The blank and the colon both fail the host check, so the default must come back.
  setenv("QUENBY_ENGINE_PROBE_HOST", "bad host:1", 1);
  EXPECT_EQ(LineCheckSettings::fromEnvironment().probeHost, LineCheckSettings{}.probeHost);
  // The environment belongs to the whole process; left set, the variable would reach tests that
  // run later.
  unsetenv("QUENBY_ENGINE_PROBE_HOST");
}

}  // namespace
}  // namespace engine
