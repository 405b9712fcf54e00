// Calls the binding routes must refuse, on a started engine: each gets 403 with its reason and
// changes neither a binding nor the engine's session.
#include "LocalCallerGate.h"
#include "testing/EngineHarness.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace engine::api {
namespace {

using engine::testing::EngineHarness;
using engine::testing::rawExchange;
using engine::testing::runCommand;

constexpr const char* kBoundSession = "bound-session";

// Port bound (without a check) and the engine's session set, so any change shows.
void bindProxyPort(EngineHarness& harness) {
  auto reply = harness.brindleJson(
      harness.post("/api/set_port_session", {{"sn", harness.enc("SN1")}, {"server", harness.enc("srv")},
                                             {"port", std::to_string(harness.proxyPort())}, {"area", "US-CA"},
                                             {"session_id", kBoundSession}, {"sync", "0"},
                                             {"forward", harness.enc("127.0.0.1:9")}}));
  ASSERT_EQ(reply.at("code").as_int64(), 0);
}

void expectUnchanged(EngineHarness& harness, const std::string& label) {
  auto session = harness.engine().session(harness.proxyPort());
  EXPECT_TRUE(session && session->isBound()) << label;
  EXPECT_EQ(harness.engine().state().account().session, kBoundSession) << label;
}

std::string refusalBody(const char* reason) {
  return std::string("{\"code\":403,\"data\":{},\"msg\":\"forbidden: ") + reason + "\"}";
}

TEST(ApiSafety, RefusedCallsChangeNothing) {
  EngineHarness harness;
  bindProxyPort(harness);
  const std::string api = std::to_string(harness.apiPort());
  const std::string delForm = "port=" + std::to_string(harness.proxyPort());
  const std::string rebindForm = "sn=" + harness.enc("SN2") + "&server=x&port=7&area=US-CA&session_id=other";
  struct Case {
    const char* name;
    std::string headers;
    const char* reason;
  } cases[] = {
      {"NoToken", "Host: 127.0.0.1:" + api + "\r\n", kRefusedToken},
      {"WrongToken", "Host: 127.0.0.1:" + api + "\r\nX-Quenby-Token: 00000000000000000000000000000000\r\n",
       kRefusedToken},
      {"ForeignHost", "Host: attacker.example:" + api + "\r\n" + harness.tokenHeader(), kRefusedHost},
      {"Origin", "Host: 127.0.0.1:" + api + "\r\n" + harness.tokenHeader() + "Origin: http://attacker.example\r\n",
       kRefusedOrigin},
  };
  for (const auto& c : cases) {
    for (const auto& [path, body] : {std::pair{"/api/del_port_session", delForm},
                                     std::pair{"/api/set_port_session", rebindForm},
                                     std::pair{"/api/freed_proxy_port", std::string()}}) {
      auto reply = rawExchange("127.0.0.1", harness.apiPort(),
                               std::string("POST ") + path + " HTTP/1.1\r\n" + c.headers +
                                   "Connection: close\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                   "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
      EXPECT_EQ(reply.status, 403u) << c.name << " " << path;
      EXPECT_EQ(reply.body, refusalBody(c.reason)) << c.name << " " << path;
      expectUnchanged(harness, std::string(c.name) + " " + path);
    }
  }
}

// A veth pair into a network namespace of its own: the namespace side is another machine as
// far as the engine can tell.
class ForeignNamespace {
 public:
  ForeignNamespace() {
    const auto pid = static_cast<unsigned>(getpid());
    name_ = "qz" + std::to_string(pid);
    hostSide_ = "qa" + std::to_string(pid % 1000000);
    const std::string nsSide = "qb" + std::to_string(pid % 1000000);
    const std::string net = "10." + std::to_string(100 + pid % 100) + "." + std::to_string(pid / 100 % 250) + ".";
    hostAddress_ = net + "1";
    ready_ = run("ip netns add " + name_) && run("ip link add " + hostSide_ + " type veth peer name " + nsSide) &&
             run("ip link set " + nsSide + " netns " + name_) && run("ip addr add " + net + "1/30 dev " + hostSide_) &&
             run("ip link set " + hostSide_ + " up") &&
             run("ip netns exec " + name_ + " ip addr add " + net + "2/30 dev " + nsSide) &&
             run("ip netns exec " + name_ + " ip link set " + nsSide + " up");
  }
  ~ForeignNamespace() {
    run("ip link del " + hostSide_);
    run("ip netns del " + name_);
  }
  bool ready() const { return ready_; }
  const std::string& hostAddress() const { return hostAddress_; }
  std::string exec(const std::string& command) const {
    return runCommand("ip netns exec " + name_ + " " + command).output;
  }

 private:
  static bool run(const std::string& command) { return runCommand(command).status == 0; }

  std::string name_, hostSide_, hostAddress_;
  bool ready_ = false;
};

TEST(ApiSafety, RefusesACallerOnAnotherMachine) {
  if (geteuid() != 0) GTEST_SKIP() << "making a network namespace needs root";
  ForeignNamespace foreign;
  if (!foreign.ready()) GTEST_SKIP() << "ip netns with a veth pair is not available here";
  EngineHarness harness;
  bindProxyPort(harness);
  const std::string api = std::to_string(harness.apiPort());
  const std::string token = harness.engine().apiToken();
  // Everything right but the caller's address.
  auto body = foreign.exec("curl -s -m 10 -X POST -H 'Host: 127.0.0.1:" + api + "' -H 'X-Quenby-Token: " + token +
                           "' --data 'port=" + std::to_string(harness.proxyPort()) + "' http://" +
                           foreign.hostAddress() + ":" + api + "/api/del_port_session");
  EXPECT_EQ(body, refusalBody(kRefusedPeer));
  expectUnchanged(harness, "foreign caller");
}

}  // namespace
}  // namespace engine::api
