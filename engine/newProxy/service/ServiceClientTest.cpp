// The engine's service client against the stand-in service over loopback HTTP and HTTPS, and
// its lenient readers of the service's replies.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SandboxApi.h"
#include "newProxy/service/HttpPost.h"
#include "newProxy/service/PortAutoIp.h"
#include "newProxy/service/ServiceReplies.h"

namespace engine::service {
namespace {

// co_spawn only queues the coroutine; io.run() drives it and returns once no work is left, so the
// future is ready when get() is called. Running get() first would block forever on this single
// thread. An exception from HttpPost would be rethrown by get() and fail the test.
PostResult post(const std::string& url, PostForm form, ServiceOptions options = {}) {
  boost::asio::io_context io;
  auto result = boost::asio::co_spawn(io, HttpPost(url, std::move(form), "demo", std::move(options)),
                                      boost::asio::use_future);
  io.run();
  return result.get();
}

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServiceClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // certificate. The path is set before anything can fail, because TearDown runs even after a
    // failed SetUp.
    certPath = std::filesystem::temp_directory_path() / ("quenby-service-ca-" + std::to_string(getpid()) + ".pem");
    sandbox::SandboxApiOptions options;
    options.resourceTlsPort = 0;
    options.tlsCertOut = certPath;
    auto started = sandbox::SandboxApi::start(std::move(options));
    // A fatal failure here makes the framework skip the test body, so the bodies may use service
    // without a null check.
    ASSERT_TRUE(started.api) << started.error;
    service = std::move(started.api);
  }
  void TearDown() override { std::filesystem::remove(certPath); }

  std::string url(const std::string& path, bool tls = false) const {
    return service->baseUrl(sandbox::ApiServer::resource, tls) + path;
  }

  std::filesystem::path certPath;
  std::unique_ptr<sandbox::SandboxApi> service;
};

// The form is given as username, area, cate and must leave as area, cate, username. The blank in
// "US-New York" becomes a plus sign, as form encoding asks.
TEST_F(ServiceClientTest, SendsTheFixedHeadersAndTheFormInKeyOrder) {
  const auto result = post(url("/api/put_tl"), {{"username", "u"}, {"area", "US-New York"}, {"cate", "API"}});
  ASSERT_TRUE(result.body) << result.error;
  const auto records = service->records();
  ASSERT_EQ(records.size(), 1u);
  const auto& record = records[0];
  EXPECT_EQ(record.method, "POST");
  EXPECT_EQ(record.header("User-Agent"), "quenbymac");
  EXPECT_EQ(record.header("platform"), "mac");
  EXPECT_EQ(record.header("channel"), "normal");
  EXPECT_EQ(record.header("username"), "demo");
  EXPECT_EQ(record.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(record.body, "area=US-New+York&cate=API&username=u");
}

// A status of 500 still counts as an answer: callers get the body and judge it by the code inside,
// here 7.
TEST_F(ServiceClientTest, ReturnsTheBodyWhateverTheStatus) {
  sandbox::ScriptedReply failing;
  failing.status = 500;
  failing.body = std::string("{\"code\":7,\"msg\":\"down\"}");
  service->script("/api/socks_ip", failing);
  const auto result = post(url("/api/socks_ip"), {{"s", "x"}});
  ASSERT_TRUE(result.body) << result.error;
  EXPECT_EQ(*result.body, "{\"code\":7,\"msg\":\"down\"}");
}

// Two ways to get no body: a reply that breaks off before its end, and one that takes 2000 ms
// against a limit of 200 ms. The second must also give an error text.
TEST_F(ServiceClientTest, FailsWhenTheReplyIsCutOrTooSlow) {
  sandbox::ScriptedReply cut;
  cut.body = std::string("{\"code\":0,\"msg\":\"a long enough body\"}");
  cut.truncate = true;
  service->script("/api/socks_ip", cut);
  EXPECT_FALSE(post(url("/api/socks_ip"), {}).body);

  sandbox::ScriptedReply slow;
  slow.delay = std::chrono::milliseconds(2000);
  service->script("/api/get_tl", slow);
  ServiceOptions quick;
  quick.timeout = std::chrono::milliseconds(200);
  const auto result = post(url("/api/get_tl"), {}, quick);
  EXPECT_FALSE(result.body);
  EXPECT_FALSE(result.error.empty());
}

// The same request is made twice and only the trusted certificate differs, so the first failure
// comes from verification and not from an unreachable server.
TEST_F(ServiceClientTest, HttpsVerifiesTheServiceCertificate) {
  EXPECT_FALSE(post(url("/api/socks_ip", true), {}).body) << "an unknown certificate was accepted";
  ServiceOptions trusting;
  trusting.extraCaPem.push_back(readText(certPath));
  const auto result = post(url("/api/socks_ip", true), {}, trusting);
  EXPECT_TRUE(result.body) << result.error;
}

TEST(ServiceUrl, PlainHttpOnlyForLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://api.example.com/api/socks_ip", true}, {"https://203.0.113.9:8443", true},
      {"http://127.0.0.1:8080/api", true},            {"http://127.9.9.9/api", true},
      {"http://localhost:9/api", true},               {"http://[::1]:9/api", true},
      {"http://api.example.com/api", false},          {"http://192.168.1.2/api", false},
      {"ftp://127.0.0.1/api", false},                 {"not a url", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAllowedServiceUrl(c.url), c.allowed) << c.url;
  // HttpPost must apply the rule itself, so a caller that forgets isAllowedServiceUrl still gets a
  // refusal, with an error that names https.
  const auto refused = post("http://api.example.com/api/socks_ip", {});
  EXPECT_FALSE(refused.body);
  EXPECT_NE(refused.error.find("https"), std::string::npos) << refused.error;
}

TEST(ServiceReplies, KeysMatchWithoutCaseAndUnknownKeysAreIgnored) {
  const auto balance = readUserIpRes(R"({"CODE":0,"Msg":"ok","extra":[1],"data":{"IP_NUM":7,"Balance":3,"x":1}})");
  EXPECT_EQ(balance.code, 0);
  EXPECT_EQ(balance.msg, "ok");
  EXPECT_EQ(balance.data.ip_num, 7);
  EXPECT_EQ(balance.data.balance, 3);

  // The first line has online as the text "0" and reads as offline; the second has the number 1,
  // which becomes "1" and does not. Its missing members stay empty.
  const auto list = readIpListRes(
      R"({"code":0,"data":[{"IP":"a","Country":"US","city":"New York","ISP":"AT&T","sn":"b","server":"c",)"
      R"("postal":"10001","state":"NY","forward":"d","online":"0","more":true},{"online":1}]})");
  ASSERT_EQ(list.data.size(), 2u);
  EXPECT_EQ(list.data[0].ip, "a");
  EXPECT_EQ(list.data[0].country, "US");
  EXPECT_EQ(list.data[0].city, "New York");
  EXPECT_EQ(list.data[0].isp, "AT&T");
  EXPECT_EQ(list.data[0].forward, "d");
  EXPECT_TRUE(list.data[0].isOffline());
  EXPECT_FALSE(list.data[1].isOffline());
}

// Covers an empty body, HTML, an array at the top, members of the wrong type and a cut object.
// Even "code":"1" reads as 0, since texts are not converted to numbers.
TEST(ServiceReplies, BodiesThatAreNotJsonReadAsZero) {
  for (const char* body : {"", "<html>busy</html>", "[1,2]", "{\"code\":\"1\",\"data\":\"none\"}", "{\"code\":"}) {
    const auto balance = readUserIpRes(body);
    EXPECT_EQ(balance.code, 0) << body;
    EXPECT_EQ(balance.data.ip_num, 0) << body;
    EXPECT_TRUE(readIpListRes(body).data.empty()) << body;
  }
  // A negative code in a well-formed reply comes through unchanged, so the zeros above stem from
  // the bodies and not from a reader that ignores code.
  EXPECT_EQ(readUserIpRes("{\"code\":-2,\"msg\":\"no\"}").code, -2);
}

// The cases sit on the edges of the port range: 65535 is accepted, 0 and 65536 are not.
TEST(ForwardAddress, HostAndPortOrNothing) {
  struct Case {
    const char* forward;
    std::optional<std::pair<std::string, int>> expected;
  } cases[] = {
      {"10.0.0.9:1080", std::make_pair(std::string("10.0.0.9"), 1080)},
      {"exit.example:65535", std::make_pair(std::string("exit.example"), 65535)},
      {"no-colon", std::nullopt},
      {"", std::nullopt},
      {":1080", std::nullopt},
      {"10.0.0.9:", std::nullopt},
      {"10.0.0.9:abc", std::nullopt},
      {"10.0.0.9:0", std::nullopt},
      {"10.0.0.9:65536", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto address = splitForwardAddress(c.forward);
    // ASSERT leaves the test on a mismatch, so past the next check both the address and the
    // expected pair hold a value and can be dereferenced.
    ASSERT_EQ(address.has_value(), c.expected.has_value()) << c.forward;
    if (!address) continue;
    EXPECT_EQ(address->host, c.expected->first) << c.forward;
    EXPECT_EQ(address->port, c.expected->second) << c.forward;
  }
}

}  // namespace
}  // namespace engine::service
