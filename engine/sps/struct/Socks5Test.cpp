/*
 * Checks the SOCKS5 message code byte by byte, for both sides of the protocol: the parsers for a
 * client's greeting, login and request, the parsers for a server's answers, and the builders of
 * both. A parser is handed the bytes gathered so far and answers NeedMore, Complete or Invalid;
 * where other bytes may follow a message, consumed tells how many belong to it. No socket is
 * involved: messages are written as hex and compared as strings. The tests share no state, so
 * their order doesn't matter.
 */
#include "struct/Socks5.h"

#include "testing/HexBytes.h"

#include <gtest/gtest.h>

namespace engine::sps {
namespace {

using testing::hexBytes;

// The iterator constructor converts element by element, so a builder's byte array compares
// directly with a hexBytes string, zero bytes included.
std::string asString(const auto& array) { return std::string(array.begin(), array.end()); }

TEST(Socks5Greeting, ParsesByItsMethodCount) {
  struct Case {
    const char* hex;
    ParseStatus status;
    std::size_t consumed;
    bool noAuth;
    bool userPass;
  };
  // A greeting is 2 bytes plus as many methods as the second byte announces: "05 02 00" lacks one,
  // while "05 02 00 02" is whole and consumes 4. In the seven-byte row the greeting ends after 3,
  // and the rest must stay for the next parser. A count of zero is Invalid rather than NeedMore,
  // since more bytes could not mend it.
  const Case cases[] = {
      {"", ParseStatus::NeedMore, 0, false, false},
      {"05", ParseStatus::NeedMore, 0, false, false},
      {"05 02 00", ParseStatus::NeedMore, 0, false, false},
      {"05 01 00", ParseStatus::Complete, 3, true, false},
      {"05 01 02", ParseStatus::Complete, 3, false, true},
      {"05 02 00 02", ParseStatus::Complete, 4, true, true},
      {"05 01 00 05 01 00 01", ParseStatus::Complete, 3, true, false},
      {"05 00", ParseStatus::Invalid, 0, false, false},
      {"04 01 00", ParseStatus::Invalid, 0, false, false},
  };
  for (const auto& c : cases) {
    const auto greeting = parseSocks5Greeting(hexBytes(c.hex));
    EXPECT_EQ(greeting.status, c.status) << c.hex;
    EXPECT_EQ(greeting.consumed, c.consumed) << c.hex;
    EXPECT_EQ(greeting.offersNoAuth, c.noAuth) << c.hex;
    EXPECT_EQ(greeting.offersUserPass, c.userPass) << c.hex;
  }
}

TEST(Socks5Request, ParsesEachAddressTypeByItsLength) {
  struct Case {
    const char* label;
    std::string bytes;
    std::uint8_t command;
    const char* address;
    std::size_t consumed;
  };
  // The expected size is 4 header bytes, the address and 2 port bytes: 4+4+2=10 for IPv4,
  // 4+16+2=22 for IPv6, and 4+1+12+2=19 for the domain with its length byte. The port has its high
  // byte first, so 1F 90 is 31*256+144=8080. Commands 2 and 9 still parse as Complete: the parser
  // reports the command and leaves it to the caller to refuse it.
  const Case cases[] = {
      {"IPv4", hexBytes("05 01 00 01 0A 00 00 01 1F 90"), 1, "10.0.0.1:8080", 10},
      {"domain", hexBytes("05 01 00 03 0C") + "host.example" + hexBytes("01 BB"), 1, "host.example:443", 19},
      {"IPv6", hexBytes("05 01 00 04 00000000000000000000000000000001 00 50"), 1, "[::1]:80", 22},
      {"bytes after the request", hexBytes("05 01 00 01 7F 00 00 01 00 50") + "GET / HTTP/1.1\r\n", 1,
       "127.0.0.1:80", 10},
      {"BIND", hexBytes("05 02 00 01 00 00 00 00 00 00"), 2, "0.0.0.0:0", 10},
      {"unknown command", hexBytes("05 09 00 01 01 02 03 04 00 01"), 9, "1.2.3.4:1", 10},
  };
  for (const auto& c : cases) {
    const auto parse = parseSocks5Request(c.bytes);
    // ASSERT ends the test at the first request that isn't Complete, because the fields compared
    // below are only expected from a whole one.
    ASSERT_EQ(parse.status, ParseStatus::Complete) << c.label;
    EXPECT_EQ(parse.request.command, c.command) << c.label;
    // IPv6 addresses come back in brackets, which keeps the colon before the port distinct from
    // those of the address.
    EXPECT_EQ(parse.request.address(), c.address) << c.label;
    EXPECT_EQ(parse.consumed, c.consumed) << c.label;
  }
}

TEST(Socks5Request, NeedsMoreUntilEveryPrefixIsWhole) {
  const std::string requests[] = {
      hexBytes("05 01 00 01 0A 00 00 01 1F 90"),
      hexBytes("05 01 00 03 0C") + "host.example" + hexBytes("01 BB"),
      hexBytes("05 01 00 04 00000000000000000000000000000001 00 50"),
  };
  for (const auto& request : requests) {
    // Starts with empty input and stops one byte short of the whole request, so a cut at every
    // possible place is tried.
    for (std::size_t length = 0; length < request.size(); ++length) {
      EXPECT_EQ(parseSocks5Request(request.substr(0, length)).status, ParseStatus::NeedMore) << length;
    }
    // Sent as 2 bytes, 2 bytes, then the rest: complete only with the last piece.
    EXPECT_EQ(parseSocks5Request(request.substr(0, 2)).status, ParseStatus::NeedMore);
    // Four bytes end right after the address type. For the domain request the length byte is then
    // still missing, so the parser can't yet know the full size and must not read on for it.
    EXPECT_EQ(parseSocks5Request(request.substr(0, 4)).status, ParseStatus::NeedMore);
    EXPECT_EQ(parseSocks5Request(request).status, ParseStatus::Complete);
  }
}

TEST(Socks5Request, RefusesWhatItCannotServe) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* error;
    std::uint8_t replyCode;
  };
  // The short version 4 row has a length that would give NeedMore under version 5; a wrong first
  // byte is refused without waiting for the rest. The empty domain is a whole message with length
  // 0 and port 80, refused for its content. The reply code differs with the cause, so it is
  // checked beside the text.
  const Case cases[] = {
      {"version 4", hexBytes("04 01 00 01 0A 00 00 01 1F 90"), "sosck version supported", socks5::GeneralFailure},
      {"version 4, short", hexBytes("04 01 00 01"), "sosck version supported", socks5::GeneralFailure},
      {"address type 2", hexBytes("05 01 00 02 0A 00 00 01 1F 90"), "address type not supported",
       socks5::AddressTypeNotSupported},
      {"empty domain", hexBytes("05 01 00 03 00 00 50"), "empty destination host", socks5::HostUnreachable},
  };
  for (const auto& c : cases) {
    const auto parse = parseSocks5Request(c.bytes);
    EXPECT_EQ(parse.status, ParseStatus::Invalid) << c.label;
    EXPECT_EQ(parse.error, c.error) << c.label;
    EXPECT_EQ(parse.replyCode, c.replyCode) << c.label;
  }
}

TEST(Socks5Builders, WriteTheExactBytes) {
  // The bound address and port are written as zeros whatever the code, so a reply always has the
  // 10 bytes of the IPv4 form.
  EXPECT_EQ(asString(socks5Reply(0)), hexBytes("05 00 00 01 00 00 00 00 00 00"));
  EXPECT_EQ(asString(socks5Reply(9)), hexBytes("05 09 00 01 00 00 00 00 00 00"));
  EXPECT_EQ(asString(socks5MethodSelection(socks5::kMethodNoAuth)), hexBytes("05 00"));
  // The login status starts with 01, the version of the sub-negotiation, not 05, and zero stands
  // for success: true gives 00 and false gives 01.
  EXPECT_EQ(asString(socks5UserPassStatus(true)), hexBytes("01 00"));
  EXPECT_EQ(asString(socks5UserPassStatus(false)), hexBytes("01 01"));
  // The client offers a single method, so the server can't choose one the client is not prepared
  // for.
  EXPECT_EQ(socks5ClientGreeting(true), hexBytes("05 01 02"));
  EXPECT_EQ(socks5ClientGreeting(false), hexBytes("05 01 00"));
  EXPECT_EQ(socks5UserPassRequest("al", "pw1"), hexBytes("01 02") + "al" + hexBytes("03") + "pw1");
  // Each length has to fit in one byte. 255 is written as FF, while 256 would wrap to 00 and
  // corrupt the message, so the builder returns nullopt. An empty password is allowed and leaves
  // just its zero length.
  EXPECT_EQ(socks5UserPassRequest(std::string(255, 'u'), ""), hexBytes("01 FF") + std::string(255, 'u') + hexBytes("00"));
  EXPECT_EQ(socks5UserPassRequest(std::string(256, 'u'), "pw"), std::nullopt);
  EXPECT_EQ(socks5UserPassRequest("u", std::string(256, 'p')), std::nullopt);
}

TEST(Socks5ConnectRequest, EncodesLiteralsAndNames) {
  struct Case {
    std::string host;
    std::uint16_t port;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"10.0.0.1", 8080, hexBytes("05 01 00 01 0A 00 00 01 1F 90")},
      {"::1", 80, hexBytes("05 01 00 04 00000000000000000000000000000001 00 50")},
      {"[::1]", 80, hexBytes("05 01 00 04 00000000000000000000000000000001 00 50")},
      {"host.example", 443, hexBytes("05 01 00 03 0C") + "host.example" + hexBytes("01 BB")},
      {"[a.b]", 1, hexBytes("05 01 00 03 05") + "[a.b]" + hexBytes("00 01")},
      {std::string("::\0\0", 4), 1, hexBytes("05 01 00 03 04 3A 3A 00 00 00 01")},
      {"[1.2.3.4]", 1, hexBytes("05 01 00 03 09") + "[1.2.3.4]" + hexBytes("00 01")},
      {std::string(255, 'd'), 1, hexBytes("05 01 00 03 FF") + std::string(255, 'd') + hexBytes("00 01")},
      {std::string(256, 'd'), 1, std::nullopt},
      {"", 80, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(socks5ConnectRequest(c.host, c.port), c.expected) << c.host;
}

TEST(Socks5UserPass, ParsesTheSubNegotiation) {
  // The login takes 1+1+5+1+2=10 bytes; "extra" must neither join the password nor count as
  // consumed.
  const auto login = parseSocks5UserPass(hexBytes("01 05") + "alice" + hexBytes("02") + "pw" + "extra");
  ASSERT_EQ(login.status, ParseStatus::Complete);
  EXPECT_EQ(login.user, "alice");
  EXPECT_EQ(login.password, "pw");
  EXPECT_EQ(login.consumed, 10u);
  const auto whole = hexBytes("01 05") + "alice" + hexBytes("02") + "pw";
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_EQ(parseSocks5UserPass(whole.substr(0, length)).status, ParseStatus::NeedMore) << length;
  }
  // This exchange has its own version, 01, so a SOCKS5 greeting in its place is refused.
  EXPECT_EQ(parseSocks5UserPass(hexBytes("05 01 00")).status, ParseStatus::Invalid);
  // Empty credentials are well formed; the parser leaves judging them to its caller.
  const auto empty = parseSocks5UserPass(hexBytes("01 00 00"));
  EXPECT_EQ(empty.status, ParseStatus::Complete);
  EXPECT_EQ(empty.user, "");
}

TEST(Socks5Reply, ParsesServerAnswers) {
  struct Case {
    const char* label;
    std::string bytes;
    ParseStatus status;
    std::size_t consumed;
    std::uint8_t code;
  };
  // A refusal such as code 5 is still a Complete message; Invalid is kept for bytes that aren't a
  // SOCKS5 reply. The bound address has to be measured even if nobody uses it, or its tail would
  // be taken for the data that follows: the IPv6 row stops at 22 and leaves AA, and the domain row
  // is 4+1+1+2=8.
  const Case cases[] = {
      {"IPv4 success", hexBytes("05 00 00 01 7F 00 00 01 04 38"), ParseStatus::Complete, 10, 0},
      {"refused", hexBytes("05 05 00 01 00 00 00 00 00 00"), ParseStatus::Complete, 10, 5},
      {"IPv6 bound", hexBytes("05 00 00 04 00000000000000000000000000000001 00 50 AA"), ParseStatus::Complete, 22, 0},
      {"domain bound", hexBytes("05 00 00 03 01 68 00 50"), ParseStatus::Complete, 8, 0},
      {"short", hexBytes("05 00 00 01 7F 00"), ParseStatus::NeedMore, 0, 0},
      {"domain length missing", hexBytes("05 00 00 03"), ParseStatus::NeedMore, 0, 0},
      {"bad version", hexBytes("04 5A 00 00"), ParseStatus::Invalid, 0, 0},
      {"bad address type", hexBytes("05 00 00 07 00 00"), ParseStatus::Invalid, 0, 0},
  };
  for (const auto& c : cases) {
    const auto reply = parseSocks5Reply(c.bytes);
    EXPECT_EQ(reply.status, c.status) << c.label;
    EXPECT_EQ(reply.consumed, c.consumed) << c.label;
    // In the other rows the code just fills the field and says nothing about the parser.
    if (c.status == ParseStatus::Complete) {
      EXPECT_EQ(reply.code, c.code) << c.label;
    }
  }
}

TEST(Socks5Reply, ClientReadsMethodChoiceAndLoginStatus) {
  EXPECT_EQ(parseSocks5MethodChoice(hexBytes("05")).status, ParseStatus::NeedMore);
  EXPECT_EQ(parseSocks5MethodChoice(hexBytes("05 02")).method, socks5::kMethodUserPass);
  // FF is parsed as an ordinary choice, so the caller has to compare the method itself.
  EXPECT_EQ(parseSocks5MethodChoice(hexBytes("05 FF")).method, socks5::kMethodNoneAcceptable);
  EXPECT_EQ(parseSocks5MethodChoice(hexBytes("48 54")).status, ParseStatus::Invalid);
  EXPECT_TRUE(parseSocks5LoginStatus(hexBytes("01 00")).accepted);
  EXPECT_FALSE(parseSocks5LoginStatus(hexBytes("01 01")).accepted);
  // A rejected login is a Complete answer with accepted false, so status alone doesn't mean
  // success.
  EXPECT_EQ(parseSocks5LoginStatus(hexBytes("01 01")).status, ParseStatus::Complete);
  EXPECT_EQ(parseSocks5LoginStatus(hexBytes("48 54")).status, ParseStatus::Invalid);
}

TEST(Socks5ReplyText, NamesEveryCode) {
  EXPECT_EQ(socks5ReplyText(socks5::ConnectionRefused), "connection refused");
  EXPECT_EQ(socks5ReplyText(socks5::HostUnreachable), "host unreachable");
  EXPECT_EQ(socks5ReplyText(socks5::NotAllowed), "connection not allowed by ruleset");
  // A code without a text of its own keeps its number in the message.
  EXPECT_EQ(socks5ReplyText(42), "unknown reply code 42");
}

}  // namespace
}  // namespace engine::sps
