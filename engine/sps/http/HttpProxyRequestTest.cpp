/*
 * Checks the proxy request parser and the head it forwards, using literal heads and no network.
 * Most cases go through parsed, which demands a complete parse that uses up the whole input, and
 * then compare the resolved fields or the forwarded text. Incomplete, oversized and malformed
 * heads call parseHttpProxyRequest directly, because there the status and the error are the result
 * under test.
 */
#include "http/HttpProxyRequest.h"

#include <gtest/gtest.h>

namespace engine::sps {
namespace {

// The length check means head must end at its blank line, with no body after it. The checks are
// EXPECTs, so after a failure the request is still returned and the caller's own comparisons run
// too.
HTTPRequest parsed(const std::string& head) {
  const auto parse = parseHttpProxyRequest(head);
  EXPECT_EQ(parse.status, ParseStatus::Complete) << head << parse.error;
  EXPECT_EQ(parse.headLength, head.size()) << head;
  return parse.request;
}

TEST(HttpProxyRequest, FindsTheDialTarget) {
  struct Case {
    const char* firstLine;
    const char* host;
    const char* url;
    const char* originForm;
  };
  // The columns are the first line, then the expected Host, URL and originForm; CONNECT rows leave
  // the last two empty. The lower-case "connect" row shows that the method is upper-cased before
  // it is tested. The user info row shows that name, password and fragment stay in URL but reach
  // neither Host nor originForm.
  const Case cases[] = {
      {"CONNECT h HTTP/1.1", "h:443", "", ""},
      {"CONNECT h:443 HTTP/1.1", "h:443", "", ""},
      {"CONNECT [::1] HTTP/1.1", "[::1]:443", "", ""},
      {"CONNECT [::1]:8443 HTTP/1.1", "[::1]:8443", "", ""},
      {"connect h:8443 HTTP/1.1", "h:8443", "", ""},
      {"GET http://h:8080/x?y=1 HTTP/1.1", "h:8080", "http://h:8080/x?y=1", "/x?y=1"},
      {"GET http://h/x HTTP/1.1", "h:80", "http://h/x", "/x"},
      {"GET http://h HTTP/1.1", "h:80", "http://h", "/"},
      {"GET http://h?q HTTP/1.1", "h:80", "http://h?q", "/?q"},
      {"GET http://[::1]/ HTTP/1.1", "[::1]:80", "http://[::1]/", "/"},
      {"GET http://[::1]:8080/a HTTP/1.1", "[::1]:8080", "http://[::1]:8080/a", "/a"},
      {"GET http://user:pw@h:81/a#frag HTTP/1.1", "h:81", "http://user:pw@h:81/a#frag", "/a"},
      {"post http://h/form HTTP/1.0", "h:80", "http://h/form", "/form"},
  };
  for (const auto& c : cases) {
    // The added head has no Host field, so the target can come from the first line alone.
    const auto request = parsed(std::string(c.firstLine) + "\r\nUser-Agent: t\r\n\r\n");
    EXPECT_EQ(request.Host, c.host) << c.firstLine;
    EXPECT_EQ(request.URL, c.url) << c.firstLine;
    EXPECT_EQ(request.originForm, c.originForm) << c.firstLine;
  }
}

TEST(HttpProxyRequest, OriginFormUsesTheHostHeader) {
  const auto request = parsed("GET /x HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_EQ(request.URL, "http://h/x");
  EXPECT_EQ(request.Host, "h:80");
  EXPECT_EQ(request.originForm, "/x");

  // Mixed case in the name and blanks around the value must not matter: the port from the field is
  // kept and no default is added.
  const auto withPort = parsed("GET /x?a=b HTTP/1.1\r\nhOsT:   h:8080  \r\n\r\n");
  EXPECT_EQ(withPort.Host, "h:8080");
  EXPECT_EQ(withPort.originForm, "/x?a=b");

  // Without a Host header nothing names the target; the upstream CONNECT then fails.
  const auto noHost = parsed("GET /x HTTP/1.1\r\nAccept: */*\r\n\r\n");
  EXPECT_EQ(noHost.URL, "");
  EXPECT_EQ(noHost.Host, ":80");
}

TEST(HttpProxyRequest, ReadsFieldsAndHeaders) {
  // Bare LF line ends are used throughout. The folded line joins X-Long as "a b", and the line
  // without a colon and the one without a name are dropped, which leaves two fields.
  const auto request = parsed("get http://h/ HTTP/1.1\nHost: h\nX-Long: a\n  b\nbroken line\n: no name\n\n");
  EXPECT_EQ(request.Method, "GET");
  EXPECT_EQ(request.hostOrURL, "http://h/");
  EXPECT_EQ(request.version, "HTTP/1.1");
  ASSERT_EQ(request.headers.size(), 2u);
  EXPECT_EQ(request.header("x-long"), "a b");
  EXPECT_EQ(request.header("missing"), "");
  EXPECT_FALSE(request.isConnect());
}

TEST(HttpProxyRequest, WaitsForTheWholeHeadAndStopsAtTheLimit) {
  const std::string head = "GET http://h/ HTTP/1.1\r\nHost: h\r\n\r\n";
  // Every proper prefix, the empty one included, has to ask for more; even a head that lacks just
  // its final LF is not yet complete.
  for (std::size_t length = 0; length < head.size(); ++length) {
    EXPECT_EQ(parseHttpProxyRequest(head.substr(0, length)).status, ParseStatus::NeedMore) << length;
  }
  // Bytes after the blank line are not part of the head, so headLength tells the caller where the
  // body starts.
  const auto withBody = parseHttpProxyRequest(head + "body bytes");
  EXPECT_EQ(withBody.status, ParseStatus::Complete);
  EXPECT_EQ(withBody.headLength, head.size());

  // These 127 bytes hold no blank line, so with a limit of 64 waiting for more could not help.
  const std::string endless = "GET http://h/ HTTP/1.1\r\nX: " + std::string(100, 'a');
  EXPECT_EQ(parseHttpProxyRequest(endless, 64).status, ParseStatus::Invalid);
  EXPECT_EQ(parseHttpProxyRequest(endless, 64).error, "http head too large");
  // The head is 35 bytes long. With a limit of 34 its final LF falls outside the searched part, so
  // it is refused although it is all there.
  EXPECT_EQ(parseHttpProxyRequest(head, head.size() - 1).status, ParseStatus::Invalid);
}

TEST(HttpProxyRequest, RefusesWhatCannotBeServed) {
  struct Case {
    const char* head;
    bool silent;  // closed without an answer
  };
  // The first two heads lack a target and give an empty error. The other three have one that
  // cannot be resolved, so they must carry a reason.
  const Case cases[] = {
      {"GET\r\n\r\n", true},
      {"\r\n\r\n", true},
      {"GET http://[::1/ HTTP/1.1\r\n\r\n", false},
      {"GET http://h%zz/ HTTP/1.1\r\n\r\n", false},
      {"GET http://h:80:8080/x HTTP/1.1\r\n\r\n", false},
  };
  for (const auto& c : cases) {
    const auto parse = parseHttpProxyRequest(c.head);
    EXPECT_EQ(parse.status, ParseStatus::Invalid) << c.head;
    EXPECT_EQ(parse.error.empty(), c.silent) << c.head << parse.error;
  }
}

TEST(ForwardedHead, SendsOriginFormWithoutHopByHopHeaders) {
  // X-Hop is an ordinary name that is dropped just because Connection lists it. The single
  // Connection line expected below is the one forwardedHead adds.
  const auto request = parsed(
      "GET http://h:8080/x?y=1 HTTP/1.1\r\n"
      "Host: h:8080\r\n"
      "Proxy-Connection: keep-alive\r\n"
      "Proxy-Authorization: Basic YTpi\r\n"
      "Connection: keep-alive, X-Hop\r\n"
      "X-Hop: 1\r\n"
      "Keep-Alive: 5\r\n"
      "TE: trailers\r\n"
      "Trailer: X\r\n"
      "Upgrade: h2c\r\n"
      "Accept: */*\r\n"
      "\r\n");
  EXPECT_EQ(forwardedHead(request),
            "GET /x?y=1 HTTP/1.1\r\n"
            "Host: h:8080\r\n"
            "Accept: */*\r\n"
            "Connection: close\r\n"
            "\r\n");
}

TEST(ForwardedHead, KeepsAnOriginFormTargetAndEveryOrdinaryHeader) {
  // Content-Length survives here because there is no Transfer-Encoding beside it.
  const auto request = parsed("delete /item/7 HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nCookie: a=b\r\n\r\n");
  EXPECT_EQ(forwardedHead(request),
            "DELETE /item/7 HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nCookie: a=b\r\nConnection: close\r\n\r\n");
  // With no fields at all the result is still a full head: the missing path becomes "/" and the
  // client's HTTP/1.0 is kept.
  EXPECT_EQ(forwardedHead(parsed("GET http://h HTTP/1.0\r\n\r\n")), "GET / HTTP/1.0\r\nConnection: close\r\n\r\n");
}

}  // namespace
}  // namespace engine::sps
