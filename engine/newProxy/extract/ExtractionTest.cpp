// The extraction endpoints against the real stand-in service and its upstream exit, with curl
// as the script that calls them and uses the ports they bind.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "newProxy/AccessRule.h"
#include "newProxy/api/LocalCallerGate.h"
#include "newProxy/extract/ExtractionGate.h"
#include "testing/ExtractionHarness.h"

#include <unistd.h>

namespace engine::testing {
namespace {

using extract::kRefusedBrowser;
using extract::kRefusedNotLoopback;
using sandbox::SandboxLine;

// The 14 is the length of "Content-Type: ". The name is searched in exactly this spelling; a head
// without it gives an empty text.
std::string contentType(const RawReply& reply) {
  const auto start = reply.head.find("Content-Type: ");
  if (start == std::string::npos) return {};
  const auto end = reply.head.find("\r\n", start);
  return reply.head.substr(start + 14, end - start - 14);
}

// One row of the JSON answer as bytes, so the order of the keys is checked too. "ip" and "port"
// are the local address to use, "out_ip" is the address of the line. The values go in without
// escaping, so this holds only for lines whose texts need none.
std::string ipsRowJson(const SandboxLine& line, int port) {
  return "{\"ip\":\"127.0.0.1\",\"port\":" + std::to_string(port) + ",\"country\":\"" + line.country +
         "\",\"state\":\"" + line.state + "\",\"city\":\"" + line.city + "\",\"zip\":\"" + line.postal +
         "\",\"out_ip\":\"" + line.ip + "\"}";
}

// Keeps the order of the recorded form, so that comparing with a sorted list also checks the
// sorting.
std::vector<std::string> formKeys(const sandbox::SandboxRecord& record) {
  std::vector<std::string> keys;
  for (const auto& field : record.form) keys.push_back(field.name);
  return keys;
}

// True once the upstream exit has accepted a login of this user for the target. The user name
// tells which line carried the connection, which the target's answer alone cannot show.
bool sawLogin(ExtractionHarness& harness, const std::string& user, int targetPort) {
  for (const auto& login : harness.exit().log().logins()) {
    if (login.accepted && login.userName == user && login.target == "127.0.0.1:" + std::to_string(targetPort)) {
      return true;
    }
  }
  return false;
}

ExtractionOptions withFlavour(std::string flavourCode) {
  ExtractionOptions options;
  options.flavourCode = std::move(flavourCode);
  return options;
}

// Shortens the time the engine waits for the service, so a test of a slow service need not wait
// for the usual limit.
ExtractionOptions withServiceTimeout(std::chrono::milliseconds timeout) {
  ExtractionOptions options;
  options.serviceTimeout = timeout;
  return options;
}

// Nothing listens where the line check connects to, so each line fails its check although the
// service handed it out.
ExtractionOptions withoutProbeTarget() {
  ExtractionOptions options;
  options.probeListens = false;
  return options;
}

// A well-formed answer whose code and message the test chooses, as opposed to bodyReply, which
// replaces the whole body and can therefore be empty or no JSON at all.
sandbox::ScriptedReply envelopeReply(int code, std::string msg) {
  sandbox::ScriptedReply reply;
  reply.code = code;
  reply.msg = std::move(msg);
  return reply;
}

sandbox::ScriptedReply bodyReply(std::string body) {
  sandbox::ScriptedReply reply;
  reply.body = std::move(body);
  return reply;
}

sandbox::ScriptedReply closedReply() {
  sandbox::ScriptedReply reply;
  reply.close = true;
  return reply;
}

// Delays a single answer; the request after it is served normally, so a test can go on to the next
// step of the same endpoint.
sandbox::ScriptedReply delayedOnce(std::chrono::milliseconds delay) {
  sandbox::ScriptedReply reply;
  reply.delay = delay;
  reply.times = 1;
  return reply;
}

// Text for failure messages: shows which logins the exit saw when a line did not come through its
// check.
std::string exitLogins(ExtractionHarness& harness) {
  std::string lines;
  for (const auto& login : harness.exit().log().logins()) lines += sandbox::loginJsonLine(login) + "\n";
  return lines;
}

// The engine's JSON writes "&" (as in "AT&T") as an escape, so no reply reads as markup.
std::string jsonEscapedIsp(const std::string& isp) {
  std::string out;
  for (char c : isp) out += c == '&' ? std::string("\\u0026") : std::string(1, c);
  return out;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper and the test would run on.
#define SKIP_WITHOUT_PROBE(harness) \
  if (!(harness).skipReason().empty()) GTEST_SKIP() << (harness).skipReason()

// Follows two fresh lines the whole way: drawn by one call, bound to consecutive ports, used by
// curl through the exit, and handed to the application a single time.
TEST(ExtractionIps, TwoLinesBindRelayThroughTheExitAndReachTheApplicationOnce) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  // Not the first port of the range, so an engine that ignored "port" and began at the start would
  // fail.
  const int port = harness.firstPort() + 2;
  const auto lines = harness.exitSafeLines(2);
  harness.offerLines(lines);

  const auto answer = runCurl({"-s", harness.apiUrl("/v1/ips?num=2&port=" + std::to_string(port))});
  ASSERT_EQ(answer.exitCode, 0);
  // Every address ends with CR LF, the last one too.
  EXPECT_EQ(answer.body, "127.0.0.1:" + std::to_string(port) + "\r\n127.0.0.1:" + std::to_string(port + 1) + "\r\n");

  // A fresh line is told to the application and the today list once its check has passed.
  const auto puts = harness.awaitRecords("/api/put_tl", 2);
  // Waits for both reports before the ports are used and the records taken, since the answer to
  // curl does not wait for the checks. The exit's logins are printed if a report is missing.
  ASSERT_EQ(puts.size(), 2u) << exitLogins(harness);
  for (int i = 0; i < 2; ++i) {
    const auto via = runCurl({"-s", "--max-time", "10", "--socks5-hostname", "127.0.0.1:" + std::to_string(port + i),
                              "http://127.0.0.1:" + std::to_string(harness.targetPort()) + "/hello"});
    EXPECT_EQ(via.body, "hello from target") << "port " << port + i;
    // Line i must serve port + i: the login name ties the port to its line, so two swapped lines
    // would be noticed.
    EXPECT_TRUE(sawLogin(harness, extractionUserName(lines[i]), harness.targetPort())) << extractionUserName(lines[i]);
  }

  const auto records = harness.engine().apiRecord();
  ASSERT_TRUE(records.has_value());
  // Compared as sets, because the checks of the two lines may finish in either order.
  std::set<std::string> got;
  // Kept in a variable of its own: looping over as_array() of a temporary would leave the loop
  // with a destroyed value.
  const auto taken = boost::json::parse(*records);
  for (const auto& item : taken.as_array()) got.insert(boost::json::serialize(item));
  std::set<std::string> expected;
  for (int i = 0; i < 2; ++i) {
    // The port is a string here, and country and city lose their blanks while the ISP keeps its
    // own. Serializing keeps the order of the keys, so that is checked as well.
    expected.insert("{\"port\":\"" + std::to_string(port + i) + "\",\"bind_ip\":\"" + lines[i].ip +
                    "\",\"country\":\"" + withoutBlanksText(lines[i].country) + "\",\"city\":\"" +
                    withoutBlanksText(lines[i].city) + "\",\"Isp\":\"" + lines[i].isp + "\"}");
  }
  EXPECT_EQ(got, expected);
  // apiRecord has already taken the records out, so a second taking must find none.
  EXPECT_TRUE(harness.engine().state().takeForwardRecords().empty()) << "a record handed out twice";
}

// Pins down what a single extraction sends to the service: the headers, the keys of each form and
// their order, and which values travel enciphered.
TEST(ExtractionIps, ServiceRequestsCarryTheFixedHeadersAndSortedForms) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  const int port = harness.firstPort();
  const auto lines = harness.exitSafeLines(1);
  harness.offerLines(lines);
  // The lower-case "us" must reach the service as "US", and "all" as an empty filter; both are
  // checked on the line list request below.
  ASSERT_EQ(harness.get("/v1/ips?num=1&port=" + std::to_string(port) + "&country=us&city=all").status, 200u);

  const auto balance = harness.records("/api/socks_ip");
  ASSERT_EQ(balance.size(), 1u);
  for (const char* name : {"User-Agent", "platform", "channel", "username", "Content-Type"}) {
    EXPECT_FALSE(balance[0].header(name).empty()) << name;
  }
  EXPECT_EQ(balance[0].header("User-Agent"), "quenbymac");
  EXPECT_EQ(balance[0].header("platform"), "mac");
  EXPECT_EQ(balance[0].header("channel"), "normal");
  EXPECT_EQ(balance[0].header("username"), ExtractionHarness::kUser);
  EXPECT_EQ(balance[0].header("Content-Type"), "application/x-www-form-urlencoded");
  // The user name goes in the header as it is and in the form enciphered; both must name the same
  // account.
  EXPECT_EQ(harness.decipher(balance[0].formValue("s")), ExtractionHarness::kUser);

  const auto list = harness.records("/api/v2/get_line_list");
  ASSERT_EQ(list.size(), 1u);
  // The complete list of keys in alphabetical order: a missing key, an additional one or another
  // order fails.
  EXPECT_EQ(formKeys(list[0]), (std::vector<std::string>{"city", "country", "end_ip", "isp", "num", "postal", "pwd",
                                                          "start_ip", "state", "user"}));
  EXPECT_EQ(list[0].formValue("country"), "US");
  EXPECT_EQ(list[0].formValue("city"), "");
  EXPECT_EQ(list[0].formValue("num"), "1");

  // Waits instead of reading at once, since this report follows the line's check and may come
  // after the answer.
  const auto puts = harness.awaitRecords("/api/put_tl", 1);
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(formKeys(puts[0]),
            (std::vector<std::string>{"area", "bind_time", "cate", "ip", "server", "sn", "username"}));
  EXPECT_EQ(puts[0].formValue("cate"), "API");
  EXPECT_EQ(puts[0].formValue("area"), withoutBlanksText(lines[0].country) + "-" + withoutBlanksText(lines[0].city));
  // The serial number, server and user name are enciphered in this form, while ip, area and cate
  // are readable.
  EXPECT_EQ(harness.decipher(puts[0].formValue("sn")), lines[0].sn);
  EXPECT_EQ(harness.decipher(puts[0].formValue("server")), lines[0].server);
  EXPECT_EQ(puts[0].formValue("ip"), lines[0].ip);
  EXPECT_EQ(harness.decipher(puts[0].formValue("username")), ExtractionHarness::kUser);
  EXPECT_FALSE(puts[0].formValue("bind_time").empty());

  const auto tiqu = harness.awaitRecords("/v2/log/tiqu", 1);
  ASSERT_EQ(tiqu.size(), 1u);
  // This log goes to the login-side server, not to the one that hands out lines, so the server is
  // checked along with the path.
  EXPECT_EQ(tiqu[0].server, sandbox::ApiServer::pc);
  EXPECT_EQ(formKeys(tiqu[0]), (std::vector<std::string>{"tq_type", "use_ip", "use_type"}));
  EXPECT_EQ(tiqu[0].formValue("tq_type"), "api");
  EXPECT_EQ(tiqu[0].formValue("use_type"), "1");
  EXPECT_EQ(tiqu[0].formValue("use_ip"), lines[0].ip);
  const auto operate = harness.awaitRecords("/log/operate", 1);
  ASSERT_EQ(operate.size(), 1u);
  EXPECT_EQ(operate[0].formValue("operate"), "client_api");
  // The list of addresses ends with a comma even when it holds a single one.
  EXPECT_EQ(operate[0].formValue("param"), "127.0.0.1,");
}

// Compares the whole body and the content type for each value of "t", on success and on failure.
TEST(ExtractionIps, AnswerFormFollowsT) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  const int port = harness.firstPort();
  const auto lines = harness.exitSafeLines(2);
  const std::string portText = std::to_string(port);
  const std::string twoLines = "127.0.0.1:" + portText + "\r\n127.0.0.1:" + std::to_string(port + 1) + "\r\n";
  // The rows must come in the order of the ports, lines[0] on port and lines[1] on port + 1.
  const std::string jsonRows = "{\"code\":1,\"data\":[" + ipsRowJson(lines[0], port) + "," +
                               ipsRowJson(lines[1], port + 1) + "],\"msg\":\"ok\"}";
  const std::string jsonFailure = "{\"code\":-1,\"data\":{},\"msg\":\"Please change the parameters\"}";
  // An unknown "t" is treated differently by the two outcomes: "abc" gives text on success but
  // JSON on failure, and only "txt" (or no "t") fails as text. Country "ZZ" matches no line and so
  // produces the failure. The content types differ even in blanks and letter case, and scripts see
  // exactly these.
  struct Case {
    std::string query;
    std::string body;
    std::string type;
  } cases[] = {
      {"num=2&port=" + portText + "&t=json", jsonRows, "application/json; charset=utf-8"},
      {"num=2&port=" + portText + "&t=txt", twoLines, "text/plain;charset=UTF-8"},
      {"num=2&port=" + portText + "&t=abc", twoLines, "text/plain;charset=UTF-8"},
      {"num=2&port=" + portText, twoLines, "text/plain;charset=UTF-8"},
      {"num=2&port=" + portText + "&country=ZZ&t=abc", jsonFailure, "application/json; charset=utf-8"},
      {"num=2&port=" + portText + "&country=ZZ&t=txt", "Please change the parameters", "text/plain;charset=UTF-8"},
      {"port=" + portText + "&num=3&t=free", "success", "text/plain; charset=utf-8"},
  };
  // The order matters: the cases reuse the same ports, and the last one, "free", must come at the
  // end to empty them.
  for (const auto& c : cases) {
    const auto reply = harness.get("/v1/ips?" + c.query);
    EXPECT_EQ(reply.status, 200u) << c.query;
    EXPECT_EQ(reply.body, c.body) << c.query;
    EXPECT_EQ(contentType(reply), c.type) << c.query;
  }
  // Three ports, as "num=3" asked for, though only two of them were bound: freeing an empty port
  // does no harm to the answer.
  for (int p = port; p < port + 3; ++p) EXPECT_FALSE(harness.engine().session(p)->isBound()) << p;
}

TEST(ExtractionIps, PortAndNumOutsideTheirRangeSpendNothing) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  // "abc" reads as 0, which is no port. For "port=65535&num=2" the last port would be 65535 + 2 -
  // 1 = 65536, one too many. 1001 is one above kMaxExtractNum.
  for (const std::string query : {"port=0", "port=abc", "port=65536", "port=-3", "port=65535&num=2", "num=1001",
                                  "num=-1"}) {
    const auto reply = harness.get("/v1/ips?" + query);
    EXPECT_EQ(reply.body, "Please change the parameters") << query;
  }
  // 65000 + 600 - 1 = 65599 is past the last port. "free" is not "txt", so the failure is told as
  // JSON.
  EXPECT_EQ(harness.get("/v1/ips?port=65000&num=600&t=free").body,
            "{\"code\":-1,\"data\":{},\"msg\":\"Please change the parameters\"}");
  // The today endpoints keep the same bounds, and the listing checks "num" although it binds
  // nothing.
  for (const std::string path : {"/v1/today_random_ip?port=0", "/v1/today_proxy_list?num=5000",
                                 "/v1/today_custom_ip?port=70000&sn=x"}) {
    EXPECT_EQ(harness.get(path).body, "Please change the parameters") << path;
  }
  // Not even the balance was asked for: the bounds are checked before the first request to the
  // service.
  EXPECT_TRUE(harness.service().records().empty());
  // The highest port with the default "num" of 1 is still valid: 65535 + 1 - 1 = 65535.
  EXPECT_EQ(harness.get("/v1/ips?port=65535&t=free").body, "success");
  // A "num" of 0 counts as 1 and is no error.
  EXPECT_EQ(harness.get("/v1/ips?port=" + std::to_string(harness.firstPort()) + "&num=0&t=free").body, "success");
}

TEST(ExtractionIps, APortOutsideTheRangeIsRefusedWithItsReasonAndSpendsNothing) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  // One past the engine's own range. The number itself is a valid port, so this refusal comes from
  // the engine's range and carries another message than a malformed parameter.
  const std::string outside = std::to_string(harness.lastPort() + 1);
  const std::string reason = "Port " + outside + " is outside the port range " + std::to_string(harness.firstPort()) +
                             "-" + std::to_string(harness.lastPort()) + ", please change the port";
  for (const std::string& path : {"/v1/ips?port=" + outside, "/v1/today_random_ip?port=" + outside,
                                 "/v1/today_custom_ip?sn=x&port=" + outside}) {
    // The same reason has to come in both forms, as plain text and inside the JSON failure.
    EXPECT_EQ(harness.get(path).body, reason) << path;
    EXPECT_EQ(harness.get(path + "&t=json").body, "{\"code\":-1,\"data\":{},\"msg\":\"" + reason + "\"}") << path;
  }
  EXPECT_TRUE(harness.service().records().empty());
  // The refusal must not leave a listener behind on the port it refused.
  EXPECT_FALSE(harness.engine().state().listeningPorts.contains(harness.lastPort() + 1));
}

TEST(ExtractionIps, APortThatCannotListenIsRefusedWithItsOwnReason) {
  ExtractionOptions options;
  // Keeps the last port occupied, so it lies inside the range and still cannot be opened by the
  // engine.
  options.holdLastPort = true;
  ExtractionHarness harness(options);
  SKIP_WITHOUT_PROBE(harness);
  const std::string port = std::to_string(harness.lastPort());
  const std::string body = harness.get("/v1/ips?port=" + port).body;
  // Only the beginning and the end are compared, because the text between the brackets is the
  // cause reported for the failed listening.
  EXPECT_TRUE(body.starts_with("Port " + port + " cannot listen (")) << body;
  EXPECT_TRUE(body.ends_with("), please change the port")) << body;
  EXPECT_EQ(body.find("Please change the parameters"), std::string::npos) << body;
  // Listening is tried before anything is drawn, so a port that cannot be used costs no line.
  EXPECT_TRUE(harness.service().records().empty());
}

// Lines the service gives beyond the end of the range are not bound past it.
TEST(ExtractionIps, BindingStopsAtTheEndOfTheRange) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  // Three lines are on offer but the call starts at the last port, so only one of them has a
  // place: the answer holds one address and not an error.
  harness.offerLines(harness.exitSafeLines(3));
  const std::string last = std::to_string(harness.lastPort());
  EXPECT_EQ(harness.get("/v1/ips?num=3&port=" + last).body, "127.0.0.1:" + last + "\r\n");
  EXPECT_FALSE(harness.engine().state().listeningPorts.contains(harness.lastPort() + 1));
}

TEST(ExtractionIps, ZeroBalanceHoldsForFiveSecondsWithoutAskingTheService) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  // Both counts are zero: the first number is ip_num, the second the balance that the Tolvar test
  // below draws by.
  ASSERT_TRUE(harness.service().data().setBalance(ExtractionHarness::kUser, 0, 0));
  const std::string target = "/v1/ips?port=" + std::to_string(harness.firstPort());
  // The first call asks the service and learns of the zero; the nine after it must be answered
  // from the hold. All ten have to finish within the five seconds for the single recorded request
  // to be right.
  EXPECT_EQ(harness.get(target + "&t=json").body, "{\"code\":-1,\"data\":{},\"msg\":\"Balance is zero\"}");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(harness.get(target).body, "Balance is zero");
  EXPECT_EQ(harness.records("/api/socks_ip").size(), 1u);
  EXPECT_TRUE(harness.records("/api/v2/get_line_list").empty());
}

TEST(ExtractionIps, TolvarDrawsByBalance) {
  ExtractionHarness harness(withFlavour("Tolvar"));
  SKIP_WITHOUT_PROBE(harness);
  // ip_num is 0 and the balance 2, so only a draw that goes by balance gets any lines.
  ASSERT_TRUE(harness.service().data().setBalance(ExtractionHarness::kUser, 0, 2));
  harness.get("/v1/ips?num=5&port=" + std::to_string(harness.firstPort()));
  const auto list = harness.records("/api/v2/get_line_list");
  ASSERT_EQ(list.size(), 1u);
  // Five were asked for, but the request is cut to the balance: 2 of 5.
  EXPECT_EQ(list[0].formValue("num"), "2");
  // The today-list endpoints still go by ip_num.
  EXPECT_EQ(harness.get("/v1/today_proxy_list").body, "Balance is zero");
}

TEST(ExtractionIps, BalanceFailuresAnswerTheirMessages) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  const std::string target = "/v1/ips?port=" + std::to_string(harness.firstPort());
  // A code other than success passes the service's own message on. An empty body and a closed
  // connection count as no answer, while a body that is not JSON reads as a balance of zero.
  struct Case {
    sandbox::ScriptedReply reply;
    std::string body;
  } cases[] = {
      {envelopeReply(3, "account frozen"), "account frozen"},
      {bodyReply(""), "Failed to get balance"},
      {closedReply(), "Failed to get balance"},
      {bodyReply("<html>not json</html>"), "Balance is zero"},
  };
  for (auto& c : cases) {
    // A zero balance found by an earlier case would otherwise be held and answer in place of the
    // scripted reply.
    harness.engine().state().balanceHold.clear();
    harness.service().script("/api/socks_ip", c.reply);
    EXPECT_EQ(harness.get(target).body, c.body);
  }
}

TEST(ExtractionIps, SlowServiceFailsCleanlyAtTheInjectedLimit) {
  // 300 ms against an answer that takes 3000 ms: the limit ends the request long before the reply
  // arrives.
  ExtractionHarness harness(withServiceTimeout(std::chrono::milliseconds(300)));
  SKIP_WITHOUT_PROBE(harness);
  harness.service().script("/api/socks_ip", delayedOnce(std::chrono::milliseconds(3000)));
  EXPECT_EQ(harness.get("/v1/ips?port=" + std::to_string(harness.firstPort())).body, "Failed to get balance");
  // The balance is answered normally this time, so the call gets as far as the line list, and its
  // timeout gives the general message and not the one about the balance.
  harness.service().script("/api/v2/get_line_list", delayedOnce(std::chrono::milliseconds(3000)));
  EXPECT_EQ(harness.get("/v1/ips?t=json&port=" + std::to_string(harness.firstPort())).body,
            "{\"code\":-1,\"data\":{},\"msg\":\"Please change the parameters\"}");
  // A draw that timed out must leave the port empty.
  EXPECT_FALSE(harness.engine().session(harness.firstPort())->isBound());
}

TEST(ExtractionIps, LineFailingItsCheckIsTakenOffThePortAndNotReported) {
  // No skip here: the test wants the check to fail, so it does not need a probe target that can be
  // reached.
  ExtractionHarness harness(withoutProbeTarget());
  const int port = harness.firstPort();
  // The address is answered before the check has ended, so the script gets it even though the line
  // turns out bad.
  EXPECT_EQ(harness.get("/v1/ips?port=" + std::to_string(port)).body, "127.0.0.1:" + std::to_string(port) + "\r\n");
  bool emptied = false;
  // Polls up to 200 times 50 ms, about ten seconds, until the failed check has emptied the port.
  for (int attempt = 0; attempt < 200 && !emptied; ++attempt) {
    emptied = !harness.engine().session(port)->isBound();
    if (!emptied) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(emptied);
  // Neither the application nor the today list may hear of a line that failed.
  EXPECT_TRUE(harness.engine().state().takeForwardRecords().empty());
  EXPECT_TRUE(harness.records("/api/put_tl").empty());
}

TEST(ExtractionIps, SignedOutAnswersPleaseLoginAgainAsText) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  // After the stop nobody is signed in, but the endpoints still answer, so a script gets a reason
  // and not a refused connection.
  harness.engine().stop();
  for (const std::string path : {"/v1/ips?t=json", "/v1/ips?t=free", "/v1/today_random_ip?t=json",
                                 "/v1/today_proxy_list", "/v1/today_custom_ip?sn=x"}) {
    const auto reply = harness.get(path);
    // Always plain text, even for "t=json", and the message comes ahead of any work with the
    // parameters or the service.
    EXPECT_EQ(reply.body, "please login again") << path;
    EXPECT_EQ(contentType(reply), "text/plain; charset=utf-8") << path;
  }
  EXPECT_TRUE(harness.service().records().empty());
}

TEST(ExtractionGate, RefusedCallsGet403AndSpendNothing) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  const std::string api = std::to_string(harness.apiPort());
  // The first case sends no field of its own and shows that an ordinary call passes. The repeated
  // and comma-separated Sec-Fetch-Site values check that a harmless first value does not hide a
  // later one. A Host without a port means 80, which is not the API's port.
  struct Case {
    std::string headers;
    unsigned status;
  } cases[] = {
      {"", 200},
      {"Host: localhost:" + api + "\r\n", 200},
      {"Host: [::1]:" + api + "\r\n", 200},
      {"Sec-Fetch-Site: none\r\n", 200},
      {"Sec-Fetch-Site: same-origin\r\n", 200},
      {"Origin: http://evil.example\r\n", 403},
      {"Origin: null\r\n", 403},
      {"Sec-Fetch-Site: cross-site\r\n", 403},
      {"Sec-Fetch-Site: same-site\r\n", 403},
      {"Sec-Fetch-Site: none\r\nSec-Fetch-Site: cross-site\r\n", 403},
      {"Sec-Fetch-Site: same-origin\r\nsec-fetch-site: Same-Site\r\n", 403},
      {"Sec-Fetch-Site: none, cross-site\r\n", 403},
      {"Sec-Fetch-Site: none\r\nSec-Fetch-Site: same-origin\r\n", 200},
      {"Origin: null\r\nOrigin: http://evil.example\r\n", 403},
      {"Host: evil.example:" + api + "\r\n", 403},
      {"Host: evil.example\r\n", 403},
      {"Host: 127.0.0.1:1\r\n", 403},
      {"Host: 127.0.0.1\r\n", 403},
      {"Host: 8.8.8.8:" + api + "\r\n", 403},
  };
  for (const auto& c : cases) {
    // Without clearing, the request of an earlier allowed case would count for the next refused
    // one.
    harness.service().clearRecords();
    const auto reply = harness.get("/v1/today_proxy_list", c.headers);
    EXPECT_EQ(reply.status, c.status) << c.headers;
    // Checks both directions: a refused call asks for no balance, and an allowed one does ask, so
    // the 200 was not given without reaching the handler.
    EXPECT_EQ(harness.records("/api/socks_ip").empty(), c.status == 403) << c.headers;
  }
}

// This machine's first address that is not loopback, or empty.
std::string ownLanAddress() {
  // IPv4 only, so the result can be put into a URL and a Host field without brackets.
  for (const auto& address : AccessRule::machineAddresses()) {
    if (address.is_v4() && !address.is_loopback()) return address.to_string();
  }
  return {};
}

// The reproduction of a web page spending through the machine's own address, without a
// browser: a page's request to a plain-http address that is not loopback carries neither
// Origin nor Sec-Fetch-Site, so only the caller's address and the Host tell it apart. Nothing
// listens at that address: the connection itself is refused. A caller on this machine that
// comes from that address to loopback is refused by its address.
TEST(ExtractionGate, WithoutLanSharingTheMachinesOwnAddressSpendsNothing) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  const std::string own = ownLanAddress();
  if (own.empty()) GTEST_SKIP() << "this machine has no address but loopback";
  const std::string api = std::to_string(harness.apiPort());
  const std::string port = std::to_string(harness.firstPort());
  const std::string draw = "/v1/ips?num=1&port=" + port;
  // The exit code curl documents for a failed connection; it tells a missing listener from a 403
  // answer.
  constexpr int kCurlCouldNotConnect = 7;
  const auto curled = runCurl({"-s", "-H", "Referer: http://evil.example/", "http://" + own + ":" + api + draw});
  EXPECT_EQ(curled.exitCode, kCurlCouldNotConnect) << curled.body;
  // Connects to loopback but with the machine's own address as the source. The connection
  // succeeds, so the refusal has to come from the gate's look at the caller.
  const auto fromOwn = runCurl({"-s", "--interface", own, "http://127.0.0.1:" + api + draw});
  EXPECT_EQ(fromOwn.body,
            "{\"code\":403,\"data\":{},\"msg\":\"forbidden: " + std::string(kRefusedNotLoopback) + "\"}");
  // These calls come over loopback and pass the check of the caller, so the later checks of the
  // Host and Referer have to refuse them, each with its own reason.
  struct Case {
    const char* name;
    std::string headers;
    const char* reason;
  } cases[] = {
      {"own address as Host", "Host: " + own + ":" + api + "\r\n", api::kRefusedHost},
      {"a page's Referer", "Referer: http://evil.example/\r\n", kRefusedBrowser},
  };
  for (const auto& c : cases) {
    const auto reply = harness.get(draw, c.headers);
    EXPECT_EQ(reply.status, 403u) << c.name;
    EXPECT_NE(reply.body.find(c.reason), std::string::npos) << c.name << ": " << reply.body;
  }
  EXPECT_TRUE(harness.service().records().empty()) << "nothing asked of the service, nothing spent";
  EXPECT_FALSE(harness.engine().session(harness.firstPort())->isBound());
  // A script on this machine still draws through loopback.
  EXPECT_EQ(harness.get(draw).body, "127.0.0.1:" + port + "\r\n");
}

TEST(ExtractionGate, WithLanSharingTheOwnAddressServesButNotAnotherSitesPage) {
  ExtractionOptions options;
  options.lanSharing = true;
  ExtractionHarness harness(options);
  SKIP_WITHOUT_PROBE(harness);
  const std::string own = ownLanAddress();
  if (own.empty()) GTEST_SKIP() << "this machine has no address but loopback";
  const std::string api = std::to_string(harness.apiPort());
  // A Referer must match the Host in address and port: the same machine on 8080 is another site,
  // and so is text that is no URL. The second of two Referer fields counts as well. An Origin is
  // refused even if it names this very address.
  struct Case {
    std::string headers;
    unsigned status;
  } cases[] = {
      {"", 200},
      {"Referer: http://" + own + ":" + api + "/v1/today_proxy_list\r\n", 200},
      {"Referer: http://evil.example/\r\n", 403},
      {"Referer: http://" + own + ":8080/\r\n", 403},
      {"Referer: http://" + own + ":" + api + "/\r\nReferer: http://evil.example/\r\n", 403},
      {"Referer: not a url\r\n", 403},
      {"Origin: http://" + own + ":" + api + "\r\n", 403},
  };
  for (const auto& c : cases) {
    harness.service().clearRecords();
    // The last argument sends the call to the machine's own address and not to loopback.
    const auto reply = harness.get("/v1/today_proxy_list", c.headers, own);
    EXPECT_EQ(reply.status, c.status) << c.headers << reply.body;
    EXPECT_EQ(harness.records("/api/socks_ip").empty(), c.status == 403) << c.headers;
  }
}

// Draws two of today's IPs by place, past an offline line and one of another city, then follows
// the binding to the application's records, the service's logs and the exit.
TEST(ExtractionToday, RandomIpBindsOnlineMatchesAndReportsThem) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  const auto& all = harness.service().data().catalog().lines();
  std::vector<SandboxLine> seeded;
  const SandboxLine* offline = nullptr;
  for (const auto& line : all) {
    if (!line.online && line.city == "New York" && !offline) offline = &line;
  }
  ASSERT_NE(offline, nullptr);
  // The offline line goes first, so a draw that did not skip it would bind it to the first port
  // and fail the checks of the records.
  seeded.push_back(exitSafeLine(*offline));
  for (const auto& line : all) {
    // Fills up to four entries: the offline one and at most three online lines of New York, one
    // more than the call asks for.
    if (line.online && line.city == "New York" && seeded.size() < 4) seeded.push_back(exitSafeLine(line));
  }
  seeded.push_back(exitSafeLine(all.front()));  // Austin: filtered out
  harness.seedToday(seeded);
  // Leaves only the requests that the call under test causes.
  harness.service().clearRecords();

  const int port = harness.firstPort();
  // One blank is written as "+" and the other as "%20", and the city is in lower case: both
  // filters must still match "New York".
  const auto reply = harness.get("/v1/today_random_ip?num=2&city=new+york&state=New%20York&port=" + std::to_string(port));
  EXPECT_EQ(reply.body, "127.0.0.1:" + std::to_string(port) + "\r\n127.0.0.1:" + std::to_string(port + 1) + "\r\n");
  // Today's IPs are the account's already: the application hears of them at once.
  const auto records = harness.engine().state().takeForwardRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Port, std::to_string(port));
  // seeded[0] is offline, so the draw takes seeded[1] and seeded[2], in the order of the list.
  EXPECT_EQ(records[0].BindIp, seeded[1].ip);
  EXPECT_EQ(records[0].City, "NewYork");
  EXPECT_EQ(records[1].BindIp, seeded[2].ip);

  const auto puts = harness.awaitRecords("/api/put_tl", 2);
  ASSERT_EQ(puts.size(), 2u);
  // A set, because the two reports may reach the service in either order.
  std::set<std::string> putSns;
  for (const auto& put : puts) {
    EXPECT_EQ(put.formValue("cate"), "API");
    EXPECT_EQ(put.formValue("area"), "US-NewYork");
    EXPECT_EQ(harness.decipher(put.formValue("username")), ExtractionHarness::kUser);
    putSns.insert(harness.decipher(put.formValue("sn")));
  }
  EXPECT_EQ(putSns, (std::set<std::string>{seeded[1].sn, seeded[2].sn}));
  const auto tiqu = harness.awaitRecords("/v2/log/tiqu", 2);
  // The use type tells the endpoints apart: 1 for fresh lines, 2 for this draw, 4 for a chosen
  // serial number.
  for (const auto& log : tiqu) EXPECT_EQ(log.formValue("use_type"), "2");
  const auto operate = harness.awaitRecords("/log/operate", 1);
  ASSERT_EQ(operate.size(), 1u);
  EXPECT_EQ(operate[0].formValue("operate"), "client_api_24_random");
  // The count comes first, then each address with a comma after it: "2,<ip>,<ip>,".
  EXPECT_EQ(operate[0].formValue("param"), "2," + seeded[1].ip + "," + seeded[2].ip + ",");

  const auto via = runCurl({"-s", "--max-time", "10", "--socks5-hostname", "127.0.0.1:" + std::to_string(port),
                            "http://127.0.0.1:" + std::to_string(harness.targetPort()) + "/hello"});
  EXPECT_EQ(via.body, "hello from target") << exitLogins(harness);
}

// Each endpoint has its own way to say that nothing matched, and scripts may depend on the exact
// bytes.
TEST(ExtractionToday, AnswersWhenNothingMatches) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  harness.seedToday(harness.exitSafeLines(2));
  const std::string message = "Currently no IP matching the setting conditions has been found, please change the parameters.";
  // The random draw answers code 1 with an empty object, the listing code -1, and a custom serial
  // number that is not there an empty success. The text answers begin with a blank, and the
  // listing's JSON message does too, but the random draw's does not.
  struct Case {
    std::string target;
    std::string body;
  } cases[] = {
      {"/v1/today_random_ip?country=JP&t=json", "{\"code\":1,\"data\":{},\"msg\":\"" + message + "\"}"},
      {"/v1/today_random_ip?country=JP", " " + message},
      {"/v1/today_proxy_list?isp=nobody&t=json", "{\"code\":-1,\"data\":{},\"msg\":\" " + message + "\"}"},
      {"/v1/today_proxy_list?isp=nobody", " " + message},
      {"/v1/today_custom_ip?sn=NOPE&t=json", "{\"code\":1,\"data\":[],\"msg\":\"ok\"}"},
      {"/v1/today_custom_ip?sn=NOPE", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(harness.get(c.target).body, c.body) << c.target;
  // An answer with code 1 must still not tell the application of a binding.
  EXPECT_TRUE(harness.engine().state().takeForwardRecords().empty());
}

TEST(ExtractionToday, EmptyTodayListAsksForOtherParameters) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  // Nothing was seeded, so the account has no today list at all; that gives another message than a
  // list in which nothing matches.
  EXPECT_EQ(harness.get("/v1/today_random_ip").body, "Please change the parameters");
  EXPECT_EQ(harness.get("/v1/today_proxy_list?t=abc").body,
            "{\"code\":-1,\"data\":{},\"msg\":\"Please change the parameters\"}");
}

TEST(ExtractionToday, ProxyListListsWithoutBinding) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  const auto lines = harness.exitSafeLines(3);
  harness.seedToday(lines);
  // "%26" decodes to "&" without ending the parameter, and the lower-case "at&t" matches the
  // line's ISP. The second row is expected only if that line has the same ISP.
  EXPECT_EQ(harness.get("/v1/today_proxy_list?num=2&isp=at%26t").body,
            lines[0].sn + ":" + lines[0].ip + "\r\n" + (lines[1].isp == lines[0].isp ? lines[1].sn + ":" + lines[1].ip + "\r\n" : ""));
  const auto json = harness.get("/v1/today_proxy_list?num=1&t=json").body;
  // Differs from a row of /v1/ips: there is no port, since nothing is bound, and the serial number
  // is added, which /v1/today_custom_ip takes as "sn".
  EXPECT_EQ(json, "{\"code\":1,\"data\":[{\"ip\":\"127.0.0.1\",\"country\":\"" + lines[0].country + "\",\"state\":\"" +
                      lines[0].state + "\",\"city\":\"" + lines[0].city + "\",\"zip\":\"" + lines[0].postal +
                      "\",\"out_ip\":\"" + lines[0].ip + "\",\"sn\":\"" + lines[0].sn + "\"}],\"msg\":\"ok\"}");
  EXPECT_FALSE(harness.engine().session(harness.firstPort())->isBound());
  // One log for each of the two listings; the second belongs to the JSON call, whose "num=1" gives
  // the "1," in front.
  const auto operate = harness.awaitRecords("/log/operate", 2);
  ASSERT_EQ(operate.size(), 2u);
  EXPECT_EQ(operate[1].formValue("operate"), "client_api_24_list");
  EXPECT_EQ(operate[1].formValue("param"), "1," + lines[0].ip + ",");
}

// A serial number names one certain line, so unlike the random draw this endpoint binds it even
// when it is offline.
TEST(ExtractionToday, CustomIpBindsTheSerialNumberEvenOffline) {
  ExtractionHarness harness;
  SKIP_WITHOUT_PROBE(harness);
  const SandboxLine* offline = nullptr;
  for (const auto& line : harness.service().data().catalog().lines()) {
    if (!line.online) {
      offline = &line;
      break;
    }
  }
  ASSERT_NE(offline, nullptr);
  // An online line stands in front of the wanted one, so taking the first entry or skipping
  // offline ones would bind the wrong line.
  harness.seedToday({harness.exitSafeLines(1)[0], exitSafeLine(*offline)});
  const int port = harness.firstPort() + 1;
  EXPECT_EQ(harness.get("/v1/today_custom_ip?sn=" + offline->sn + "&port=" + std::to_string(port)).body,
            "127.0.0.1:" + std::to_string(port) + "\r\n");
  const auto session = harness.engine().session(port);
  // Tests the pointer before using it, and ASSERT stops here so that the lines below do not read
  // through null.
  ASSERT_TRUE(session && session->isBound());
  EXPECT_EQ(session->Sn, offline->sn);
  EXPECT_EQ(session->SessionId, ExtractionHarness::kSessionId);
  EXPECT_EQ(session->Ip, offline->ip);
  EXPECT_EQ(harness.engine().state().takeForwardRecords().size(), 1u);
  const auto tiqu = harness.awaitRecords("/v2/log/tiqu", 1);
  ASSERT_EQ(tiqu.size(), 1u);
  EXPECT_EQ(tiqu[0].formValue("use_type"), "4");
  const auto operate = harness.awaitRecords("/log/operate", 1);
  ASSERT_EQ(operate.size(), 1u);
  EXPECT_EQ(operate[0].formValue("operate"), "client_api_24_custom");
  // A single address without count or comma, unlike the logs of the other endpoints.
  EXPECT_EQ(operate[0].formValue("param"), offline->ip);
  EXPECT_EQ(harness.awaitRecords("/api/put_tl", 1).size(), 1u);
}

TEST(ExtractionRunner, PrintsTheRecordOfAnExtractionBinding) {
  ExtractionOptions options;
  // The engine runs in the runner's own process here; the harness only supplies the service, the
  // lines and the probe host.
  options.startEngine = false;
  ExtractionHarness harness(options);
  SKIP_WITHOUT_PROBE(harness);
  const auto lines = harness.exitSafeLines(1);
  harness.offerLines(lines);
  const int apiPort = freePort();
  const int firstPort = freePortRange(ExtractionHarness::rangeSize());
  // The process id keeps test runs at the same time from sharing one token file.
  const std::string tokenFile = ::testing::TempDir() + "quenby-extract-token-" + std::to_string(getpid());
  const auto password = sandbox::SandboxAccountSettings::developmentDefaults().find("demo")->proxyPassword;
  ChildProcess runner(
      {QUENBY_ENGINE_RUNNER, "--flavour", "Quenby", "--user", ExtractionHarness::kUser, "--api-port", std::to_string(apiPort), "--start-port", std::to_string(firstPort),
       "--port-num", std::to_string(ExtractionHarness::rangeSize()), "--server", "127.0.0.1", "--res-domain",
       harness.service().baseUrl(sandbox::ApiServer::resource), "--login-domain",
       harness.service().baseUrl(sandbox::ApiServer::pc), "--debug", "false", "--token-file", tokenFile,
       "--print-records", "--no-stdin"},
      {"QUENBY_PASSWORD=" + password, std::string("QUENBY_SESSION=") + ExtractionHarness::kSessionId,
       "QUENBY_ENGINE_PROBE_HOST=" + harness.probeHost()});
  // The API must be up before curl calls it, and a runner that ended early shows its output here.
  ASSERT_TRUE(runner.waitForLine("engine ready")) << runner.output();

  const auto answer =
      runCurl({"-s", "http://127.0.0.1:" + std::to_string(apiPort) + "/v1/ips?port=" + std::to_string(firstPort)});
  EXPECT_EQ(answer.body, "127.0.0.1:" + std::to_string(firstPort) + "\r\n");
  // The runner prints raw JSON, so the ISP is compared in its escaped form; the first test parses
  // the record and needs no escaping.
  const std::string record = "[{\"port\":\"" + std::to_string(firstPort) + "\",\"bind_ip\":\"" + lines[0].ip +
                             "\",\"country\":\"" + withoutBlanksText(lines[0].country) + "\",\"city\":\"" +
                             withoutBlanksText(lines[0].city) + "\",\"Isp\":\"" + jsonEscapedIsp(lines[0].isp) + "\"}]";
  EXPECT_TRUE(runner.waitForLine(record)) << runner.output();
  std::remove(tokenFile.c_str());
}

// The runner asks the service about its account at start, so a wrong password or user name is
// told at once instead of as a failed extraction later.
TEST(ExtractionRunner, AnAccountTheServiceRefusesEndsTheStartWithItsReason) {
  ExtractionOptions options;
  options.startEngine = false;
  ExtractionHarness harness(options);
  const auto password = sandbox::SandboxAccountSettings::developmentDefaults().find("demo")->proxyPassword;
  struct Case {
    const char* name;
    std::string user, password;
    int exitCode;
    const char* says;
  };
  // Each refused case changes one thing, the password or the user name, and the last case shows
  // that the same command line starts with the right ones.
  const std::vector<Case> cases = {
      {"wrong password", ExtractionHarness::kUser, password + "x", 4,
       "the service refused the account \"demo\": Incorrect user name or password"},
      {"unknown user", "nobody", password, 4, "the service refused the account \"nobody\": User does not exist"},
      {"the account as it is", ExtractionHarness::kUser, password, 0, "engine ready"},
  };
  const std::string tokenFile = ::testing::TempDir() + "quenby-refused-token-" + std::to_string(getpid());
  for (const Case& c : cases) {
    // The shell only joins the error output to the standard output so both can be searched. "$0"
    // is the runner and "$@" its arguments, and exec puts the runner in the shell's place, so the
    // exit code that wait gives is the runner's own.
    ChildProcess runner(
        {"sh", "-c", "exec \"$0\" \"$@\" 2>&1", QUENBY_ENGINE_RUNNER, "--user", c.user, "--api-port",
         std::to_string(freePort()), "--start-port", std::to_string(freePortRange(1)), "--port-num", "1",
         "--res-domain", harness.service().baseUrl(sandbox::ApiServer::resource), "--login-domain",
         harness.service().baseUrl(sandbox::ApiServer::pc), "--token-file", tokenFile, "--no-stdin"},
        {"QUENBY_PASSWORD=" + c.password, std::string("QUENBY_SESSION=") + ExtractionHarness::kSessionId});
    // A runner that started stays up, so waiting for its exit would not end; its ready line is
    // awaited instead.
    if (c.exitCode == 0) {
      EXPECT_TRUE(runner.waitForLine(c.says)) << c.name << ": " << runner.output();
      continue;
    }
    EXPECT_EQ(runner.wait(), c.exitCode) << c.name << ": " << runner.output();
    EXPECT_NE(runner.output().find(c.says), std::string::npos) << c.name << ": " << runner.output();
    // The refusal must come before the runner calls itself ready, or a program waiting for that
    // line would go on with an account that cannot draw.
    EXPECT_EQ(runner.output().find("engine ready"), std::string::npos) << c.name;
  }
  std::remove(tokenFile.c_str());
}

}  // namespace
}  // namespace engine::testing
