/*
 * Pins the byte layout of the brindle format with fixed vectors, run forwards through encipher and
 * backwards through unmask. Further tests cover the corners of Base64 decoding and the key
 * cycling. The last one checks the UTF-8 validator from Utf8Text.h.
 */
#include "BrindleFormat.h"
#include "Utf8Text.h"

#include <gtest/gtest.h>

namespace brindle {
namespace {

// Computed independently (Python hashlib + base64) from the format description.
struct Golden {
  const char* key;
  const char* stamp;
  const char* salt;
  const char* plain;
  const char* brindle;
};
// The empty plain text leaves just the 26-byte trailer, hence 36 characters; "a" adds the four
// masked bytes of its Base64 text, making 30 bytes and 40 characters.
const Golden kGolden[] = {
    {"sandboxKey26", "1700000000000", "abcdefghijklm", "", "UFVTVFVWV1hZWltcXRIDDQAHCR8jDBNZWh4="},
    {"sandboxKey26", "1700000000000", "abcdefghijklm", "a", "azAICVBVU1RVVldYWVpbXF0SAw0ABwkfIwwTWVoe"},
    {"sandboxKey26", "1700000000000", "0z9y8x7w6v5u4", "0123456789",
     "e3EhTXlKMAkrXgEEfWdYDQFNCUkISAdHBkYFRQRDG1cdWhdPPFMPB0NH"},
    {"Q1w2E3r4T5y6", "1765872000123", "AbCdEfGhIjKlM", "德克萨斯 Zürich",
     "B1BSUQY9NSpQfCBdAxUFTntxEyJDeH5CYAIECHBVdVF9UXVYeVp6Xn4QUzRWAFU1XB1fMloc"},
    {"Q1w2E3r4T5y6", "1765872000123", "AbCdEfGhIjKlM", "alice-US-Texas-a1b2-s9-u42-21600-203.0.113.5-1",
     "a2UcEmpWNxIwYC5GYCIyDGtvLBJsZHJbdFlST3w2UwV8di0Wfg4nVCtyIkZ7DyVCfl0gE3hkcUh1WjZBfjRfCXBVdVF9UXVYeVp6"
     "Xn4QUzRWAFU1XB1fMloc"},
};

TEST(BrindleFormat, EncipherMatchesReferenceVectors) {
  for (const auto& g : kGolden) {
    EXPECT_EQ(encipher(g.plain, g.key, g.stamp, g.salt), g.brindle) << g.plain;
  }
}

TEST(BrindleFormat, UnmaskRecoversStampSaltAndBody) {
  for (const auto& g : kGolden) {
    auto parts = unmask(*base64DecodeStrict(g.brindle), g.key);
    EXPECT_EQ(parts.stamp, g.stamp);
    EXPECT_EQ(parts.salt, g.salt);
    EXPECT_EQ(*base64DecodeStrict(parts.bodyBase64), g.plain);
  }
}

TEST(BrindleFormat, ThirteenthSaltByteMeetsFirstKeyByte) {
  std::string text = *base64DecodeStrict(encipher("x", "sandboxKey26", "1700000000000", "abcdefghijklm"));
  // The salt has 13 bytes and the key 12, so salt index 12 wraps to key index 0: 0x6D XOR 0x73
  // gives 0x1E as the last byte.
  EXPECT_EQ(text.back(), static_cast<char>('m' ^ 's'));
}

TEST(BrindleFormat, Base64StrictRejectsMalformedTexts) {
  // Padding counts only at the end of the final quantum, which rules out "AB==CDEF". In "QR==" the
  // R is 17, binary 010001, and its low four bits belong to no byte; "QQ==" is the canonical form.
  for (const char* bad : {"A", "AB=", "A===", "AB=C", "AB==CDEF", "A!BC", "QR==" /*non-canonical*/}) {
    EXPECT_FALSE(base64DecodeStrict(bad).has_value()) << bad;
  }
  EXPECT_EQ(*base64DecodeStrict(""), "");
  EXPECT_EQ(*base64DecodeStrict("aGk="), "hi");
}

TEST(BrindleFormat, Base64LenientKeepsCompleteQuantaBeforeTheFault) {
  // The first eight characters are two whole quanta and give six bytes; the fault lies in the
  // third, at offset 8.
  auto partial = base64DecodeLenient("aGVsbG8h!!!!");
  EXPECT_EQ(partial.bytes, "hello!");
  EXPECT_TRUE(partial.error.has_value());
  EXPECT_FALSE(base64DecodeLenient("aGk=").error.has_value());
}

TEST(BrindleFormat, XorWithEmptyKeyIsAnError) { EXPECT_THROW(xorCycle("", "abc"), std::invalid_argument); }

TEST(BrindleFormat, Utf8Validation) {
  EXPECT_TRUE(isValidUtf8("plain"));
  EXPECT_TRUE(isValidUtf8("德克萨斯"));
  EXPECT_FALSE(isValidUtf8("\xC3"));          // truncated sequence
  EXPECT_FALSE(isValidUtf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // surrogate
}

}  // namespace
}  // namespace brindle
