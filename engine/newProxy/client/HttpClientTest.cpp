/*
 * Exercises the client end to end against servers living in the test itself, then the redirect
 * rules alone, without a network. Handlers are registered before start(), the client then sends
 * its request through runAwaitable, and the assertions look at both ends: the HttpResult that came
 * back and the requests or server names that the server recorded. The TLS tests create a
 * certificate for the run and choose whether the client trusts it. The RedirectPolicy tests call
 * followRedirect directly and compare the request it builds.
 */
#include "HttpClient.h"
#include "RedirectPolicy.h"
#include "testing/RunAwaitable.h"
#include "testing/TestHttpServer.h"

#include <gtest/gtest.h>

namespace engine::client {
namespace {

using engine::testing::makeSelfSignedCertificate;
using engine::testing::runAwaitable;
using engine::testing::TestHttpServer;

// The awaitable refers to the client, which is enough here because runAwaitable delivers the
// result before fetch returns.
HttpResult fetch(const HttpClient& client, std::string url) { return runAwaitable(client.get(std::move(url))); }

TEST(HttpClient, ReturnsStatusHeadersAndBodyWhateverTheStatus) {
  TestHttpServer server;
  server.on("/ok", [](auto&) { return TestHttpServer::reply(200, "hello", {{"X-Test", "1"}}); });
  server.on("/missing", [](auto&) { return TestHttpServer::reply(404, "nothing here"); });
  server.start();
  HttpClient client;

  auto ok = fetch(client, server.baseUrl() + "/ok");
  ASSERT_TRUE(ok.hasResponse()) << ok.error;
  EXPECT_EQ(ok.response->status, 200u);
  EXPECT_EQ(ok.response->body, "hello");
  // The server sends "X-Test" and the lookup asks for "x-test": header() compares names without
  // regard to case.
  EXPECT_EQ(ok.response->header("x-test").value_or(""), "1");

  // A 404 is still a reply, so the result holds a response; error is for exchanges that gave none.
  // isSuccess() is what tells the two statuses apart.
  auto missing = fetch(client, server.baseUrl() + "/missing");
  ASSERT_TRUE(missing.hasResponse()) << missing.error;
  EXPECT_EQ(missing.response->statusText(), "404 Not Found");
  EXPECT_EQ(missing.response->body, "nothing here");
  EXPECT_FALSE(missing.response->isSuccess());
}

TEST(HttpClient, PostsAFormBodyWithItsContentType) {
  TestHttpServer server;
  server.on("/form", [](const TestHttpServer::Request& r) {
    return TestHttpServer::reply(200, std::string(r[boost::beast::http::field::content_type]) + "|" + r.body());
  });
  server.start();
  HttpClient client;
  // The values hold the characters that would break a form if left bare: the blank becomes "+",
  // while "+", "&" and "=" become %2B, %26 and %3D, so "x+y&z=1" stays one value instead of
  // splitting into two fields.
  auto result = runAwaitable(client.postForm(server.baseUrl() + "/form", {{"user", "a b"}, {"sign", "x+y&z=1"}}));
  ASSERT_TRUE(result.hasResponse()) << result.error;
  EXPECT_EQ(result.response->body, "application/x-www-form-urlencoded|user=a+b&sign=x%2By%26z%3D1");
}

TEST(HttpClient, FollowsARedirectChainToTheFinalReply) {
  TestHttpServer server;
  server.on("/a", [](auto&) { return TestHttpServer::reply(302, {}, {{"Location", "/b"}}); });
  // This Location is relative to the address that sent it: "c?x=1" seen from /b replaces the last
  // path segment and gives /c?x=1. The final url must therefore be the resolved address, query
  // included, not the one first asked for.
  server.on("/b", [](auto&) { return TestHttpServer::reply(301, {}, {{"Location", "c?x=1"}}); });
  server.on("/c", [](auto&) { return TestHttpServer::reply(200, "end"); });
  server.start();
  HttpClient client;
  auto result = fetch(client, server.baseUrl() + "/a");
  ASSERT_TRUE(result.hasResponse()) << result.error;
  EXPECT_EQ(result.response->body, "end");
  EXPECT_EQ(result.response->url, server.baseUrl() + "/c?x=1");
}

TEST(HttpClient, StopsAtTheRedirectLimit) {
  TestHttpServer server;
  server.on("/loop", [](auto&) { return TestHttpServer::reply(302, {}, {{"Location", "/loop"}}); });
  server.start();
  HttpClientOptions options;
  options.maxRedirects = 3;
  HttpClient client(options);
  auto result = fetch(client, server.baseUrl() + "/loop");
  EXPECT_FALSE(result.hasResponse());
  EXPECT_EQ(result.error, "stopped after 3 redirects");
  // Four requests for a limit of 3: the first one plus three followed redirects. The fourth reply
  // is a redirect too, and it ends the chain with an error rather than being handed back as a
  // response.
  EXPECT_EQ(server.requests().size(), 4u);
}

TEST(HttpClient, DropsItsHeadersWhenARedirectLeavesTheOrigin) {
  // Declared before the first server because that server's /away handler captures it by reference,
  // so it must be destroyed later.
  TestHttpServer other;
  other.on("/land", [](auto&) { return TestHttpServer::reply(200, "landed"); });
  other.start();
  TestHttpServer first;
  first.on("/same", [](auto&) { return TestHttpServer::reply(302, {}, {{"Location", "/away"}}); });
  first.on("/away", [&](auto&) { return TestHttpServer::reply(302, {}, {{"Location", other.baseUrl() + "/land"}}); });
  first.start();
  HttpClient client;
  // The chain has one hop inside the origin and one out of it. /same to /away keeps X-Session; the
  // step to the other server's /land changes the origin, so followRedirect clears the extra
  // headers before that request is built.
  auto result = runAwaitable(client.get(first.baseUrl() + "/same", {{"X-Session", "secret"}}));
  ASSERT_TRUE(result.hasResponse()) << result.error;
  EXPECT_EQ(result.response->body, "landed");
  for (const auto& request : first.requests()) EXPECT_EQ(request["X-Session"], "secret");
  ASSERT_EQ(other.requests().size(), 1u);
  EXPECT_EQ(other.requests()[0].count("X-Session"), 0u);
}

TEST(HttpClient, OneDeadlineBoundsTheWholeExchange) {
  TestHttpServer server;
  server.hangOn("/hang");
  server.on("/to-hang", [](auto&) { return TestHttpServer::reply(302, {}, {{"Location", "/hang"}}); });
  server.start();
  HttpClientOptions options;
  options.timeout = std::chrono::milliseconds(300);
  HttpClient client(options);
  // The first path stalls on the opening hop, the second one only after a redirect has been
  // answered. Both must end in the timeout text that describe() writes, so a followed redirect
  // does not escape the limit.
  for (const char* path : {"/hang", "/to-hang"}) {
    auto result = fetch(client, server.baseUrl() + path);
    EXPECT_FALSE(result.hasResponse()) << path;
    EXPECT_NE(result.error.find("i/o timeout"), std::string::npos) << result.error;
  }
}

TEST(HttpClient, ReportsAFailedDialAsAnError) {
  std::uint16_t closedPort = 0;
  {
    // The inner scope matters: the probe has to be destroyed before the dial, so that nothing
    // listens on its port number any more and the connect is refused.
    TestHttpServer probe;  // take a free port, then close it again
    closedPort = probe.port();
  }
  HttpClient client;
  auto result = fetch(client, "http://127.0.0.1:" + std::to_string(closedPort) + "/");
  EXPECT_FALSE(result.hasResponse());
  EXPECT_NE(result.error.find("refused"), std::string::npos) << result.error;
  EXPECT_FALSE(fetch(client, "ftp://127.0.0.1/").hasResponse());
  EXPECT_FALSE(fetch(client, "127.0.0.1").hasResponse());
}

// One TLS scenario. certificateNames are the certificate's alternative names with their kind in
// front (DNS: or IP:), host is what goes into the URL, and trustCertificate decides whether the
// client gets the certificate as an extra CA.
struct TlsCase {
  const char* name;
  std::vector<std::string> certificateNames;
  bool trustCertificate;
  const char* host;
  bool expectReply;
};

class HttpClientTls : public ::testing::TestWithParam<TlsCase> {};

TEST_P(HttpClientTls, VerifiesTheChainAndTheHostName) {
  const auto& c = GetParam();
  auto certificate = makeSelfSignedCertificate(c.certificateNames);
  TestHttpServer server(certificate);
  server.on("/", [](auto&) { return TestHttpServer::reply(200, "secure"); });
  server.start();
  HttpClientOptions options;
  // A self-signed certificate is its own issuer, so adding it to the trusted authorities is what
  // lets its chain verify.
  if (c.trustCertificate) options.extraCaPem.push_back(certificate.certificatePem);
  HttpClient client(options);
  auto result = fetch(client, server.baseUrl(c.host) + "/");
  EXPECT_EQ(result.hasResponse(), c.expectReply) << result.error;
  if (c.expectReply && result.hasResponse()) {
    EXPECT_EQ(result.response->body, "secure");
  }
  // An untrusted issuer and a wrong name both fail inside the handshake with this same OpenSSL
  // text, because the expected name is part of the verification. The text alone does not tell
  // which of the two checks refused.
  if (!c.expectReply) {
    EXPECT_NE(result.error.find("certificate verify failed"), std::string::npos) << result.error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpClientTls,
    ::testing::Values(TlsCase{"TrustedName", {"DNS:localhost"}, true, "localhost", true},
                      TlsCase{"TrustedAddress", {"IP:127.0.0.1"}, true, "127.0.0.1", true},
                      TlsCase{"UntrustedIssuer", {"DNS:localhost"}, false, "localhost", false},
                      TlsCase{"NameMismatch", {"DNS:other.test"}, true, "localhost", false},
                      TlsCase{"AddressNotNamed", {"DNS:localhost"}, true, "127.0.0.1", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClient, SendsTheHostNameAsSni) {
  auto certificate = makeSelfSignedCertificate({"DNS:localhost"});
  TestHttpServer server(certificate);
  server.on("/", [](auto&) { return TestHttpServer::reply(200); });
  server.start();
  HttpClientOptions options;
  options.extraCaPem.push_back(certificate.certificatePem);
  HttpClient client(options);
  ASSERT_TRUE(fetch(client, server.baseUrl("localhost") + "/").hasResponse());
  // Comparing the whole list also shows that one request made one handshake that carried a name.
  EXPECT_EQ(server.serverNames(), std::vector<std::string>{"localhost"});
}

// A redirect reply and the request expected after it; keepsBody and keepsHeaders say whether the
// original body and X-Session survive.
struct RedirectCase {
  const char* method;
  unsigned status;
  const char* location;
  const char* expectedMethod;
  const char* expectedUrl;
  bool keepsBody;
  bool keepsHeaders;
};

TEST(RedirectPolicy, BuildsTheNextRequest) {
  const RedirectCase cases[] = {
      {"POST", 302, "/b", "GET", "http://h:1/b", false, true},
      {"POST", 303, "/b", "GET", "http://h:1/b", false, true},
      {"POST", 301, "b", "GET", "http://h:1/a/b", false, true},
      {"POST", 307, "/b", "POST", "http://h:1/b", true, true},
      {"POST", 308, "/b#frag", "POST", "http://h:1/b", true, true},
      {"GET", 302, "https://h:1/b", "GET", "https://h:1/b", false, false},
      {"GET", 302, "http://h:2/b", "GET", "http://h:2/b", false, false},
      {"GET", 302, "//other/b", "GET", "http://other/b", false, false},
  };
  for (const auto& c : cases) {
    HttpRequest current{c.method, "http://h:1/a/x", {{"X-Session", "s"}}, "k=v", "application/x-www-form-urlencoded"};
    auto step = followRedirect(current, c.status, c.location);
    ASSERT_TRUE(step.next) << c.location << " " << step.error;
    EXPECT_EQ(step.next->method, c.expectedMethod) << c.status;
    EXPECT_EQ(step.next->url, c.expectedUrl) << c.location;
    EXPECT_EQ(step.next->body.empty(), !c.keepsBody) << c.status;
    EXPECT_EQ(step.next->headers.empty(), !c.keepsHeaders) << c.location;
  }
}

TEST(RedirectPolicy, RefusesWhatCannotBeFollowed) {
  HttpRequest current{"GET", "http://h/a", {}, {}, {}};
  // The four fail for different reasons: no Location at all, two schemes other than http and
  // https, and an IPv6 bracket that is never closed and so does not parse.
  for (const char* location : {"", "ftp://h/x", "file:///etc/passwd", "http://[::1"}) {
    EXPECT_FALSE(followRedirect(current, 302, location).next) << location;
  }
  EXPECT_FALSE(isRedirectStatus(200));
  // 304 is in the 3xx range but tells the caller to use its cached copy, so there is nothing to
  // follow.
  EXPECT_FALSE(isRedirectStatus(304));
  EXPECT_TRUE(isRedirectStatus(307));
}

}  // namespace
}  // namespace engine::client
