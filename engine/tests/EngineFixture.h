/*
 * Brings up an engine inside the test process and gives tests four consecutive proxy ports, three
 * of which bindAll ties to upstreams. The upstream processes are launched while the fixture is
 * constructed; SetUp then picks the ports, starts the engine and waits until the upstreams listen.
 * Traffic of a bound port goes through the engine to its upstream and on to the loopback target.
 * The session builders and the expected user names repeat the same values, so they have to change
 * together.
 */
#pragma once
// An engine started in-process on a free loopback range, with microsocks upstreams that each
// accept exactly one user name, and a loopback HTTP target.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine.h"
#include "testing/EngineTestPeers.h"

namespace engine::testing {

inline constexpr const char* kUser = "alice";
inline constexpr const char* kPassword = "s3cret-pw";
inline constexpr const char* kSessionId = "u42";
inline constexpr const char* kExitIp = "203.0.113.5";

// Repeats the values of ispSession after the account name: US, Texas, a1b2, s9, u42 and so on. The
// upstream accepts this exact text, so another order or separator in the engine shows up as a
// refused login.
inline std::string expectedIspUser() { return "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1"; }
inline std::string expectedStaticUser() { return "alice-static-US-u42-86400-203.0.113.5-1"; }

inline Session ispSession(int upstreamPort) {
  return Session{"a1b2", "s9", "US", "Texas", kSessionId, kIspIpTime, "127.0.0.1", upstreamPort, "1", kExitIp};
}
inline Session staticSession(int upstreamPort) {
  return Session{kStaticSn, "", "US", "US", kSessionId, kStaticIpTime, "127.0.0.1", upstreamPort, "1", kExitIp};
}

struct Microsocks {
  // Declared before process because members are initialised in declaration order and the command
  // line is built from the port.
  int port = freePort();
  std::unique_ptr<ChildProcess> process;
  explicit Microsocks(const std::string& user)
      : process(std::make_unique<ChildProcess>(std::vector<std::string>{
            "microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u", user, "-P", kPassword})) {}
};

class EngineFixture : public ::testing::Test {
 protected:
  static constexpr int kRangeSize = 4;

  explicit EngineFixture(EngineSettings settings = EngineSettings{}) : proxyEngine(std::move(settings)) {}

  void SetUp() override {
    rangeStart = freePortRange(kRangeSize);
    apiPort = freePort();
    ASSERT_FALSE(proxyEngine.start(StartParams{"Quenby", kUser, kPassword, std::to_string(apiPort),
                                          std::to_string(rangeStart), std::to_string(kRangeSize), kSessionId,
                                          "127.0.0.1", "http://127.0.0.1:1", "http://127.0.0.1:1", "false"})
                     .has_value());
    for (auto* upstream : {&ispUpstream, &staticUpstream, &otherUpstream}) {
      ASSERT_TRUE(waitUntilListening(upstream->port));
    }
  }

  int ispPort() const { return rangeStart; }
  int staticPort() const { return rangeStart + 1; }
  int wrongUserPort() const { return rangeStart + 2; }
  // Inside the range but left out by bindAll, so it listens with an empty session.
  int unboundPort() const { return rangeStart + 3; }

  void bindAll() {
    ASSERT_EQ(proxyEngine.setPortSession(ispPort(), ispSession(ispUpstream.port)), "");
    ASSERT_EQ(proxyEngine.setPortSession(staticPort(), staticSession(staticUpstream.port)), "");
    ASSERT_EQ(proxyEngine.setPortSession(wrongUserPort(), ispSession(otherUpstream.port)), "");
  }

  std::string targetUrl(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(target.port()) + path;
  }

  Engine proxyEngine;
  int rangeStart = 0;
  int apiPort = 0;
  Microsocks ispUpstream{expectedIspUser()};
  Microsocks staticUpstream{expectedStaticUser()};
  // One character off the name the engine will present.
  Microsocks otherUpstream{"alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-2"};
  LoopbackHttpTarget target;
};

}  // namespace engine::testing
