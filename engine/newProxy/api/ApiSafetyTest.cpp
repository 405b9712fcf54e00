// Calls the binding routes must refuse, on a started engine: each gets 403 with its reason and
// changes neither a binding nor the engine's session.
#include "LocalCallerGate.h"
#include "testing/EngineHarness.h"
#include "testing/ForeignNamespace.h"

#include <gtest/gtest.h>

namespace engine::api {
namespace {

using engine::testing::EngineHarness;
using engine::testing::rawExchange;

// Set by bindProxyPort and looked for by expectUnchanged. It has to differ from the "other" that
// the rebinding form carries, or an accepted rebinding would go unnoticed.
constexpr const char* kBoundSession = "bound-session";

// Port bound (without a check) and the engine's session set, so any change shows.
void bindProxyPort(EngineHarness& harness) {
  auto reply = harness.brindleJson(
      harness.post("/api/set_port_session", {{"sn", harness.enc("SN1")}, {"server", harness.enc("srv")},
                                             {"port", std::to_string(harness.proxyPort())}, {"area", "US-CA"},
                                             {"session_id", kBoundSession}, {"sync", "0"},
                                             {"forward", harness.enc("127.0.0.1:9")}}));
  // A failed ASSERT leaves this helper alone, not the test that called it.
  ASSERT_EQ(reply.at("code").as_int64(), 0);
}

void expectUnchanged(EngineHarness& harness, const std::string& label) {
  // A deleted binding shows in the first check, a replaced session id in the second.
  auto session = harness.engine().session(harness.proxyPort());
  EXPECT_TRUE(session && session->isBound()) << label;
  EXPECT_EQ(harness.engine().state().account().session, kBoundSession) << label;
}

// Compared as a whole string, so the order of the keys and the spacing count too.
std::string refusalBody(const char* reason) {
  return std::string("{\"code\":403,\"data\":{},\"msg\":\"forbidden: ") + reason + "\"}";
}

TEST(ApiSafety, RefusedCallsChangeNothing) {
  EngineHarness harness;
  bindProxyPort(harness);
  const std::string api = std::to_string(harness.apiPort());
  const std::string delForm = "port=" + std::to_string(harness.proxyPort());
  // Port 7 is not the bound port, so what would betray this call is the engine's session turning
  // into "other".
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
      // Written as raw bytes so that the Host, token and Origin lines are exactly those of the
      // case. The freed_proxy_port call has an empty body and so sends Content-Length 0.
      auto reply = rawExchange("127.0.0.1", harness.apiPort(),
                               std::string("POST ") + path + " HTTP/1.1\r\n" + c.headers +
                                   "Connection: close\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                   "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
      EXPECT_EQ(reply.status, 403u) << c.name << " " << path;
      EXPECT_EQ(reply.body, refusalBody(c.reason)) << c.name << " " << path;
      // Checked after each of the 12 calls, four cases by three paths on one engine, so the first
      // failing label names the call that made the change.
      expectUnchanged(harness, std::string(c.name) + " " + path);
    }
  }
}

// With LAN sharing off another machine is not served at all: nothing listens where it can
// connect.
TEST(ApiSafety, RefusesACallerOnAnotherMachine) {
  engine::testing::ForeignNamespace foreign;
  // Skips before an engine is started when the namespace cannot be used here.
  if (const auto reason = foreignNamespaceSkipReason(foreign); !reason.empty()) GTEST_SKIP() << reason;
  EngineHarness harness;
  bindProxyPort(harness);
  const std::string api = std::to_string(harness.apiPort());
  const std::string token = harness.engine().apiToken();
  // Everything right but the caller's address.
  auto answer = foreign.exec("curl -s -m 10 -o /dev/null -w '%{http_code}' -X POST -H 'Host: 127.0.0.1:" + api +
                             "' -H 'X-Quenby-Token: " + token + "' --data 'port=" +
                             std::to_string(harness.proxyPort()) + "' http://" + foreign.hostAddress() + ":" + api +
                             "/api/del_port_session");
  // curl prints 000 as the status when it got no HTTP response; a 403 here would mean that
  // something did listen on that address.
  EXPECT_EQ(answer, "000") << "no HTTP answer at all";
  expectUnchanged(harness, "foreign caller");
}

}  // namespace
}  // namespace engine::api
