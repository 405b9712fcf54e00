/*
 * Checks how bodies are delimited, how response heads are parsed and how heads are forwarded,
 * mostly with tables of labelled cases. Two helpers run a few field lines through the real
 * parsers, so the framing tests depend on parsing too. The main scanner test puts the start of a
 * next message after each body and feeds both in pieces of every length, to show that the end
 * found does not hang on how the stream is split.
 */
#include "http/BodyFraming.h"

#include <gtest/gtest.h>

namespace engine::sps {
namespace {

using Kind = BodyFraming::Kind;

// Each field given must end in CR LF; the blank line that ends the head is added here.
HTTPRequest requestWith(const std::string& fields) {
  const auto parse = parseHttpProxyRequest("POST http://h/ HTTP/1.1\r\nHost: h\r\n" + fields + "\r\n");
  // EXPECT and not ASSERT, since a fatal assertion can be used only in a function returning void.
  EXPECT_EQ(parse.status, ParseStatus::Complete) << fields;
  return parse.request;
}

HttpResponseHead responseWith(const std::string& statusLine, const std::string& fields) {
  const auto parse = parseHttpResponseHead(statusLine + "\r\n" + fields + "\r\n", 4096);
  EXPECT_EQ(parse.status, ParseStatus::Complete) << statusLine << parse.error;
  return parse.head;
}

struct FramingCase {
  const char* label;
  std::string fields;
  std::optional<Kind> kind;  // nullopt: refused
  std::uint64_t length = 0;
};

TEST(BodyFraming, RequestBodiesAreDelimitedOrRefused) {
  // The 20-digit length overflows 64 bits, "+7" and "7x" are not plain digits, and "7, 7" is one
  // value given twice. A Content-Length beside chunked is ignored, so that case expects length 0.
  const FramingCase cases[] = {
      {"no body", "", Kind::None},
      {"length", "Content-Length: 12\r\n", Kind::Length, 12},
      {"length zero", "Content-Length: 0\r\n", Kind::None},
      {"same length twice", "Content-Length: 7\r\nContent-Length: 7\r\n", Kind::Length, 7},
      {"same length as a list", "Content-Length: 7, 7\r\n", Kind::Length, 7},
      {"two lengths", "Content-Length: 7\r\nContent-Length: 8\r\n", std::nullopt},
      {"signed length", "Content-Length: +7\r\n", std::nullopt},
      {"length with letters", "Content-Length: 7x\r\n", std::nullopt},
      {"empty length", "Content-Length:\r\n", std::nullopt},
      {"length beyond reason", "Content-Length: 99999999999999999999\r\n", std::nullopt},
      {"chunked", "Transfer-Encoding: chunked\r\n", Kind::Chunked},
      {"chunked in any case", "transfer-encoding: Chunked\r\n", Kind::Chunked},
      {"chunked wins over a length", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", Kind::Chunked},
      {"gzip then chunked", "Transfer-Encoding: gzip, chunked\r\n", Kind::Chunked},
      {"chunked not last", "Transfer-Encoding: chunked, gzip\r\n", std::nullopt},
      {"unknown coding", "Transfer-Encoding: gzip\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result = requestBodyFraming(requestWith(c.fields));
    // Ends the test on a mismatch, so the dereferences below never touch an empty optional.
    ASSERT_EQ(result.framing.has_value(), c.kind.has_value()) << c.label << " " << result.error;
    if (!c.kind) continue;
    EXPECT_EQ(result.framing->kind, *c.kind) << c.label;
    EXPECT_EQ(result.framing->length, c.length) << c.label;
  }
}

TEST(BodyFraming, ResponseBodiesFollowTheRequestAndTheStatus) {
  // The HEAD and 304 cases carry "Content-Length: 5" and still expect no body. 101 differs from
  // 100: what follows it runs until the close. With no fields at all a response is UntilClose,
  // where a request would be empty.
  const struct {
    const char* label;
    const char* method;
    const char* statusLine;
    std::string fields;
    std::optional<Kind> kind;
    std::uint64_t length = 0;
  } cases[] = {
      {"length", "GET", "HTTP/1.1 200 OK", "Content-Length: 5\r\n", Kind::Length, 5},
      {"chunked", "GET", "HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", Kind::Chunked},
      {"other coding runs to the close", "GET", "HTTP/1.1 200 OK", "Transfer-Encoding: gzip\r\n", Kind::UntilClose},
      {"nothing says", "GET", "HTTP/1.0 200 OK", "", Kind::UntilClose},
      {"answer to HEAD", "HEAD", "HTTP/1.1 200 OK", "Content-Length: 5\r\n", Kind::None},
      {"no content", "GET", "HTTP/1.1 204 No Content", "", Kind::None},
      {"not modified", "GET", "HTTP/1.1 304 Not Modified", "Content-Length: 5\r\n", Kind::None},
      {"continue", "POST", "HTTP/1.1 100 Continue", "", Kind::None},
      {"switching protocols", "GET", "HTTP/1.1 101 Switching Protocols", "", Kind::UntilClose},
      {"two lengths", "GET", "HTTP/1.1 200 OK", "Content-Length: 1\r\nContent-Length: 2\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result = responseBodyFraming(responseWith(c.statusLine, c.fields), c.method);
    ASSERT_EQ(result.framing.has_value(), c.kind.has_value()) << c.label;
    if (!c.kind) continue;
    EXPECT_EQ(result.framing->kind, *c.kind) << c.label;
    EXPECT_EQ(result.framing->length, c.length) << c.label;
  }
}

TEST(HttpResponseHead, ReadsTheStatusLineAndFields) {
  const std::string head = "HTTP/1.1 404 Not Found Here\r\nX-A: 1\r\nContent-Length: 0\r\n\r\n";
  // Every proper prefix must ask for more, so a cut inside a line or between CR and LF is neither
  // complete nor invalid.
  for (std::size_t length = 0; length < head.size(); ++length) {
    EXPECT_EQ(parseHttpResponseHead(head.substr(0, length), 4096).status, ParseStatus::NeedMore) << length;
  }
  const auto parse = parseHttpResponseHead(head + "next", 4096);
  ASSERT_EQ(parse.status, ParseStatus::Complete);
  EXPECT_EQ(parse.headLength, head.size());
  EXPECT_EQ(parse.head.version, "HTTP/1.1");
  EXPECT_EQ(parse.head.status, 404u);
  EXPECT_EQ(parse.head.reason, "Not Found Here");
  EXPECT_EQ(headerValue(parse.head.headers, "x-a"), "1");
  EXPECT_EQ(parseHttpResponseHead("HTTP/1.1 200\r\n\r\n", 4096).head.reason, "");

  // The status must be exactly three digits, which 20, 2000, 0200 and 2x0 are not; "HTTP/2" and
  // "ICY" fail by the version.
  for (const char* broken : {"HTTP/2 200 OK", "ICY 200 OK", "HTTP/1.1 20 OK", "HTTP/1.1 2000 OK", "HTTP/1.1 0200 OK",
                             "HTTP/1.1 2x0 OK", "garbage"}) {
    EXPECT_EQ(parseHttpResponseHead(std::string(broken) + "\r\n\r\n", 4096).status, ParseStatus::Invalid) << broken;
  }
  // No line ends in these 5000 bytes, but they exceed the limit of 4096, so the parser must give
  // up and not ask for more.
  EXPECT_EQ(parseHttpResponseHead(std::string(5000, 'x'), 4096).status, ParseStatus::Invalid);
}

TEST(HttpResponseHead, ForwardedWithoutHopByHopFieldsAndWithThisHopsConnection) {
  // X-Hop goes because Connection names it, Proxy-Authenticate by its prefix and Keep-Alive by the
  // fixed list; the version HTTP/1.0 is kept.
  const auto head = responseWith("HTTP/1.0 200 OK",
                                 "Connection: close, X-Hop\r\nX-Hop: 1\r\nKeep-Alive: timeout=5\r\n"
                                 "Proxy-Authenticate: Basic\r\nContent-Length: 2\r\nSet-Cookie: a=b\r\n");
  EXPECT_EQ(forwardedResponseHead(head, true),
            "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nSet-Cookie: a=b\r\nConnection: keep-alive\r\n\r\n");
  EXPECT_EQ(forwardedResponseHead(head, false),
            "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nSet-Cookie: a=b\r\nConnection: close\r\n\r\n");
  // An interim response gets no Connection field, even with false, as the final response is still
  // to come.
  EXPECT_EQ(forwardedResponseHead(responseWith("HTTP/1.1 100 Continue", ""), false), "HTTP/1.1 100 Continue\r\n\r\n");
}

TEST(ClientKeepsAlive, OnlyHttp11WithoutClose) {
  // "Upgrade, Close" shows that the field is read as a list and in any case. Proxy-Connection
  // counts as well, and an HTTP/1.0 client is not kept even when it asks.
  const std::pair<std::string, bool> cases[] = {
      {"GET http://h/ HTTP/1.1\r\n\r\n", true},
      {"GET http://h/ HTTP/1.1\r\nConnection: keep-alive\r\n\r\n", true},
      {"GET http://h/ HTTP/1.1\r\nConnection: Upgrade, Close\r\n\r\n", false},
      {"GET http://h/ HTTP/1.1\r\nProxy-Connection: close\r\n\r\n", false},
      {"GET http://h/ HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false},
  };
  for (const auto& [head, expected] : cases) {
    EXPECT_EQ(clientKeepsAlive(parseHttpProxyRequest(head).request), expected) << head;
  }
}

TEST(ForwardedHead, DropsContentLengthBesideTransferEncoding) {
  // requestBodyFraming lets chunked win, so a length passed on beside it could make the next
  // server find another end.
  const auto head = forwardedHead(requestWith("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n"));
  EXPECT_EQ(head.find("Content-Length"), std::string::npos) << head;
  EXPECT_NE(head.find("Transfer-Encoding: chunked\r\n"), std::string::npos) << head;
}

// Every split of a body gives the same end as the whole: the scanner keeps its place.
std::size_t feedInPieces(const std::string& bytes, std::size_t piece, ChunkedBodyScanner& scanner) {
  std::size_t used = 0;
  for (std::size_t at = 0; at < bytes.size() && !scanner.finished() && !scanner.failed(); at += piece) {
    const auto chunk = std::string_view(bytes).substr(at, piece);
    const auto taken = scanner.feed(chunk);
    used += taken;
    // A short count means the body ended or failed within this piece. With the 5-byte body
    // "0\r\n\r\n" and more after it, in pieces of 3, the calls take 3 and 2, and used is 5.
    if (taken < chunk.size()) break;
  }
  return used;
}

TEST(ChunkedBodyScanner, FindsTheEndOfTheBodyInAnyPieces) {
  // "data longer than its size" fails at the y, where a CR is due. The size too large has 16
  // digits, one over the limit, and "000" ends the body just as "0" does.
  const struct {
    const char* label;
    std::string body;
    bool ends;
  } cases[] = {
      {"one chunk", "5\r\nhello\r\n0\r\n\r\n", true},
      {"several chunks, hex sizes", "3\r\nabc\r\nA\r\n0123456789\r\n0\r\n\r\n", true},
      {"upper-case hex and extensions", "a;name=value\r\n0123456789\r\n0;last\r\n\r\n", true},
      {"trailer fields", "1\r\nx\r\n0\r\nX-Sum: 1\r\nX-Other: 2\r\n\r\n", true},
      {"last chunk with several zeros", "000\r\n\r\n", true},
      {"data holding CR LF", "4\r\n\r\n\r\n\r\n0\r\n\r\n", true},
      {"no size", "\r\nx\r\n0\r\n\r\n", false},
      {"size not hex", "g\r\nx\r\n0\r\n\r\n", false},
      {"bare line feed after the size", "1\nx\r\n0\r\n\r\n", false},
      {"data longer than its size", "1\r\nxy\r\n0\r\n\r\n", false},
      {"size too large", "1000000000000000\r\n", false},
      {"bare line feed ending the trailers", "0\r\n\n", false},
  };
  for (const auto& c : cases) {
    const std::string next = "GET / HTTP/1.1\r\n\r\n";
    for (std::size_t piece = 1; piece <= c.body.size() + next.size(); ++piece) {
      // Each piece length needs a fresh scanner, since Done and Failed are never left.
      ChunkedBodyScanner scanner;
      const std::size_t used = feedInPieces(c.body + next, piece, scanner);
      if (c.ends) {
        EXPECT_TRUE(scanner.finished()) << c.label << " in pieces of " << piece;
        EXPECT_EQ(used, c.body.size()) << c.label << " in pieces of " << piece;
      } else {
        EXPECT_TRUE(scanner.failed()) << c.label << " in pieces of " << piece;
      }
    }
  }
}

TEST(ChunkedBodyScanner, TakesNothingOnceFinished) {
  ChunkedBodyScanner scanner;
  EXPECT_EQ(scanner.feed("0\r\n\r\n"), 5u);
  EXPECT_TRUE(scanner.finished());
  // Done stops the loop in feed before the first byte, so later bytes stay with the caller.
  EXPECT_EQ(scanner.feed("more"), 0u);
}

}  // namespace
}  // namespace engine::sps
