/*
 * Runs fixed tables of input through the classifier and the answer builders and compares each
 * result with a literal. The first two tests are linked: detectProtocol asks IsHTTP before it
 * tries a prefix check, so bytes that IsHTTP rejects can still come out as NeedMore. The last test
 * compares whole answers byte for byte, so a change to a header, to the header order or to the
 * length breaks it.
 */
#include "utils/Protocol.h"

#include "testing/HexBytes.h"

#include <gtest/gtest.h>

namespace engine::sps {
namespace {

using testing::hexBytes;

struct DetectCase {
  const char* label;
  // A std::string, because the binary chunks hold zero bytes that would end a C string: 05 01 00
  // has to arrive as three bytes.
  std::string chunk;
  ClientProtocol expected;
};

// CONN is 4 bytes, shorter than the 7 of CONNECT and equal to its start, so more bytes can settle
// it. Conn fits neither CONN nor conn, and no later byte changes that, so it is Unsupported at
// once.
TEST(DetectProtocol, DecidesFromTheFirstBytesHoweverTheyAreSplit) {
  const DetectCase cases[] = {
      {"greeting no-auth", hexBytes("05 01 00"), ClientProtocol::Socks5},
      {"greeting two methods", hexBytes("05 02 00 02"), ClientProtocol::Socks5},
      {"greeting user/pass only", hexBytes("05 01 02"), ClientProtocol::Socks5},
      {"greeting with request in same chunk", hexBytes("05 01 00 05 01 00 01 0A 00 00 01 1F 90"),
       ClientProtocol::Socks5},
      {"first byte of a greeting alone", hexBytes("05"), ClientProtocol::Socks5},
      {"greeting cut short", hexBytes("05 02 00"), ClientProtocol::Socks5},
      {"no methods", hexBytes("05 00"), ClientProtocol::Socks5},
      {"255 methods announced", hexBytes("05 FF"), ClientProtocol::Socks5},
      {"SOCKS4", hexBytes("04 01 00 50 7F 00 00 01 00"), ClientProtocol::Unsupported},
      {"GET", "GET / HTTP/1.1\r\n\r\n", ClientProtocol::Http},
      {"get", "get / HTTP/1.1\r\n\r\n", ClientProtocol::Http},
      {"Get", "Get / HTTP/1.1\r\n\r\n", ClientProtocol::Unsupported},
      {"CONNECT", "CONNECT h:443 HTTP/1.1\r\n\r\n", ClientProtocol::Http},
      {"method name alone", "PATCH", ClientProtocol::Http},
      {"first letter", "G", ClientProtocol::NeedMore},
      {"split method", "CONN", ClientProtocol::NeedMore},
      {"split lower-case method", "opti", ClientProtocol::NeedMore},
      {"split mixed-case method", "Conn", ClientProtocol::Unsupported},
      {"prefix of no method", "GX", ClientProtocol::Unsupported},
      {"empty", "", ClientProtocol::NeedMore},
      {"TLS hello", hexBytes("16 03 01 02 00 01"), ClientProtocol::Unsupported},
  };
  for (const auto& c : cases) EXPECT_EQ(detectProtocol(c.chunk), c.expected) << c.label;
}

// GETX passes because only as many bytes as the name has are compared; GE fails because it is
// shorter than GET.
TEST(IsHTTP, MatchesMethodPrefixesInOneCase) {
  const std::pair<const char*, bool> cases[] = {
      {"GET", true},       {"HEAD /", true},  {"POST", true},    {"PUT", true},     {"DELETE", true},
      {"CONNECT", true},   {"OPTIONS", true}, {"TRACE", true},   {"PATCH", true},   {"patch", true},
      {"options *", true}, {"GETX", true},    {"GE", false},     {"CONNEC", false}, {"Post", false},
      {"pUT", false},      {" GET", false},   {"BREW", false},   {"", false},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(IsHTTP(bytes), expected) << bytes;
}

// Complete HTTP answers a browser shows as a page: CRLF line ends, the body framed by its
// length, no WWW-Authenticate (which would make a browser ask for the site's credentials).
TEST(RefusalText, IsAFramedHttpAnswerWithTheReason) {
  // Content-Length counts the 10 bytes before the reason plus the reason: 20 for "Unsupported
  // protocol" gives 30. In the last row CR and LF each become one space, so the reason keeps its
  // 10 bytes and the length is 20.
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      {refusalText("Unsupported protocol"),
       "HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 30\r\n"
       "Connection: close\r\n\r\nerrorMsg: Unsupported protocol"},
      {refusalText(""),
       "HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 10\r\n"
       "Connection: close\r\n\r\nerrorMsg: "},
      {badRequestText("unsupported Transfer-Encoding"),
       "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 39\r\n"
       "Connection: close\r\n\r\nerrorMsg: unsupported Transfer-Encoding"},
      {refusalText("two\r\nlines"),
       "HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 20\r\n"
       "Connection: close\r\n\r\nerrorMsg: two  lines"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace engine::sps
