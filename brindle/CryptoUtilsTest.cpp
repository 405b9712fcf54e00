/*
 * Checks the cipher against fixed settings: text lengths, round trips, the stamp written, texts
 * made by other writers, malformed input, the salt and the small helpers. The fixture installs a
 * known key and stamp before each of its tests and puts the environment's settings back
 * afterwards, because they are process-wide and would leak into other tests.
 */
#include "CryptoUtils.h"

#include <gtest/gtest.h>

#include <set>

#include "BdCipher.h"
#include "BrindleFormat.h"

namespace {

class CryptoUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { CryptoUtils::configure({"Q1w2E3r4T5y6", "1765872000123"}); }
  void TearDown() override { CryptoUtils::configure(brindle::CipherSettings::fromEnvironment()); }
};

TEST_F(CryptoUtilsTest, LengthsFollowTheFraming) {
  struct Case { std::string plain; std::size_t length; };
  // The body is Base64, 26 trailer bytes follow, and the whole is Base64 again. For "x" that is 4
  // + 26 = 30 bytes, so 40 characters; ten characters give 16 + 26 = 42 bytes, so 56.
  for (const auto& c : {Case{"", 36}, Case{"x", 40}, Case{"0123456789", 56}}) {
    EXPECT_EQ(CryptoUtils::brindleEncrypto(c.plain).size(), c.length) << c.plain;
  }
}

TEST_F(CryptoUtilsTest, RoundTripsAndDrawsANewSaltEachCall) {
  for (std::string plain : {"", "a", "203.0.113.5", "德克萨斯州 奥斯汀", "Zürich, Île-de-France"}) {
    auto first = CryptoUtils::brindleEncrypto(plain);
    auto second = CryptoUtils::brindleEncrypto(plain);
    EXPECT_NE(first, second);
    EXPECT_EQ(CryptoUtils::brindleDecrypto(first), plain);
    EXPECT_EQ(CryptoUtils::brindleDecrypto(second), plain);
  }
}

TEST_F(CryptoUtilsTest, UsesTheConfiguredFixedStamp) {
  auto decoded = CryptoUtils::base64ToString(CryptoUtils::brindleEncrypto("x"));
  EXPECT_EQ(brindle::unmask(decoded, "Q1w2E3r4T5y6").stamp, "1765872000123");
}

TEST_F(CryptoUtilsTest, ReadsTextsOfEveryWriter) {
  const std::string plain = "alice-static-US-u42-86400-203.0.113.5-1";
  // Reading takes the key from the settings but compares neither stamp nor salt with them, so
  // texts with another stamp or an upper-case salt still decipher.
  EXPECT_EQ(CryptoUtils::brindleDecrypto(brindle::BdEncode(plain, "Q1w2E3r4T5y6")), plain);
  // A service-written text: a millisecond stamp and an upper-case salt.
  auto service = brindle::encipher(plain, "Q1w2E3r4T5y6", "1765872000999", "ABCDEFGHIJKLM");
  EXPECT_EQ(CryptoUtils::brindleDecrypto(service), plain);
}

TEST_F(CryptoUtilsTest, StrictReaderFailsOnMalformedTexts) {
  // One byte short of the 26-byte trailer.
  const std::string twentyFive = brindle::base64Encode(std::string(25, 'a'));
  // Thirty bytes pass the length check with a 4-byte body, so the failure has to come from a later
  // one.
  const std::string badBody = brindle::base64Encode(std::string(30, '\x01'));
  for (const std::string& bad : {std::string("AAAA"), twentyFive, std::string("not base64!"), badBody}) {
    EXPECT_THROW(CryptoUtils::brindleDecrypto(bad), CryptoUtils::CipherError) << bad;
  }
  EXPECT_EQ(CryptoUtils::brindleDecrypto(brindle::encipher("", "Q1w2E3r4T5y6", "1765872000123", "abcdefghijklm")),
            "");
}

TEST_F(CryptoUtilsTest, NonUtf8PlainBytesFailStrictly) {
  // The bytes survive both Base64 layers intact, which leaves the UTF-8 check to refuse them: 0xFF
  // starts no character.
  auto text = brindle::encipher("\xFF\xFE", "Q1w2E3r4T5y6", "1765872000123", "abcdefghijklm");
  EXPECT_THROW(CryptoUtils::brindleDecrypto(text), CryptoUtils::CipherError);
}

TEST_F(CryptoUtilsTest, SaltIsThirteenLowerCaseLettersOrDigits) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto salt = CryptoUtils::_getRandomStr();
    ASSERT_EQ(salt.size(), 13u);
    for (char c : salt) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << salt;
    seen.insert(salt);
  }
  // With 36 to the power of 13 possible salts, a repeat among 50 would point to a broken
  // generator, not to chance.
  EXPECT_EQ(seen.size(), 50u);
}

TEST_F(CryptoUtilsTest, HelpersMatchKnownValues) {
  EXPECT_EQ(CryptoUtils::md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(CryptoUtils::md5String("德"), brindle::md5Hex("\xE5\xBE\xB7"));
  EXPECT_EQ(CryptoUtils::stringTobase64("德"), "5b63");
  EXPECT_EQ(CryptoUtils::base64ToString("5b63"), "\xE5\xBE\xB7");
  // The third byte wraps round to the key's first: 'c' ^ 'a' is 0x63 ^ 0x61 = 2. The explicit
  // length keeps the leading NULs in the expected string.
  EXPECT_EQ(CryptoUtils::_doEor("ab", "abc"), std::string("\0\0\x02", 3));
  EXPECT_THROW(CryptoUtils::base64ToString("5b6"), CryptoUtils::CipherError);
}

TEST(CipherSettings, EnvironmentOverridesOnlyWellFormedValues) {
  // A malformed key falls back to the default without discarding the well-formed stamp beside it.
  setenv("QUENBY_BRINDLE_KEY", "short", 1);
  setenv("QUENBY_APP_STAMP", "1234567890123", 1);
  auto settings = brindle::CipherSettings::fromEnvironment();
  EXPECT_EQ(settings.key, brindle::CipherSettings::developmentDefaults().key);
  EXPECT_EQ(settings.appStamp, "1234567890123");
  setenv("QUENBY_BRINDLE_KEY", "Abcdef123456", 1);
  EXPECT_EQ(brindle::CipherSettings::fromEnvironment().key, "Abcdef123456");
  unsetenv("QUENBY_BRINDLE_KEY");
  unsetenv("QUENBY_APP_STAMP");
}

}  // namespace
