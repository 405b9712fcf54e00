/*
 * Checks the engine's cipher against its own output, the application's CryptoUtils and damaged
 * input. The stamp test opens a text with unmask, while the others go through the public
 * functions. CryptoUtils takes its key from configure, so the test that uses it sets the key first
 * and loads the environment's settings at its end.
 */
#include "BdCipher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BrindleFormat.h"
#include "CryptoUtils.h"

namespace brindle {
namespace {

constexpr const char* kKey = "Q1w2E3r4T5y6";

long long stampOf(const std::string& text) {
  return std::stoll(unmask(*base64DecodeStrict(text), kKey).stamp);
}

TEST(BdCipher, RoundTripsItsOwnAndTheApplicationsTexts) {
  CryptoUtils::configure({kKey, "1765872000123"});
  for (std::string plain : {"", "1", "us.exit.example:1080", "德克萨斯州", "São Paulo"}) {
    EXPECT_EQ(BdDecode(BdEncode(plain, kKey), kKey), plain);
    EXPECT_EQ(BdDecode(CryptoUtils::brindleEncrypto(plain), kKey), plain);
    EXPECT_EQ(CryptoUtils::brindleDecrypto(BdEncode(plain, kKey)), plain);
  }
  CryptoUtils::configure(CipherSettings::fromEnvironment());
}

TEST(BdCipher, BlanksReadAsPlus) {
  // Find a text whose brindle form carries a "+", then send it the way a form decoder delivers it.
  for (int i = 0; i < 500; ++i) {
    std::string plain = "line-" + std::to_string(i);
    std::string text = BdEncode(plain, kKey);
    // A text without a plus would pass whatever BdDecode did with blanks, so it proves nothing
    // here.
    if (text.find('+') == std::string::npos) continue;
    for (char& c : text) if (c == '+') c = ' ';
    EXPECT_EQ(BdDecode(text, kKey), plain);
    return;
  }
  FAIL() << "no brindle text with a '+' in 500 tries";
}

TEST(BdCipher, ShortOrBrokenInputGivesTheEmptyText) {
  // The 25-byte text is one short of the trailer and stops at the length check; the 26-byte one
  // gets through it with an empty body. In the last case blanks become pluses, and four quanta
  // give 12 bytes, still too few.
  const std::string cases[] = {"", "AAAA", base64Encode(std::string(25, 'a')), base64Encode(std::string(26, 'a')),
                               "%%%%", "not base64 at all"};
  for (const auto& text : cases) EXPECT_EQ(BdDecode(text, kKey), "") << text;
}

TEST(BdCipher, NeverFailsOnArbitraryBytes) {
  std::string junk;
  for (int i = 0; i < 256; ++i) junk.push_back(static_cast<char>(i));
  EXPECT_NO_THROW(BdDecode(junk, kKey));
  // The raw bytes fail at their first quantum; encoded, all 256 pass the outer decoding, so unmask
  // runs and leaves a 230-byte body for the lenient decoder.
  EXPECT_NO_THROW(BdDecode(base64Encode(junk), kKey));
}

TEST(BdCipher, StampIsUnixMillisecondsPlusTenHours) {
  using namespace std::chrono;
  auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  auto stamp = stampOf(BdEncode("x", kKey));
  auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // The clock is read on both sides of the call, so the stamp is held between two bounds and needs
  // no tolerance.
  EXPECT_GE(stamp, before + 36'000'000);
  EXPECT_LE(stamp, after + 36'000'000);
  EXPECT_EQ(GetTime("13").size(), 13u);
}

TEST(BdCipher, SaltsDifferWithinOneMillisecond) {
  // One generator per thread, seeded once: back-to-back draws do not repeat.
  EXPECT_NE(RandStr("r", 13), RandStr("r", 13));
  for (char c : RandStr("r", 200)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
}

TEST(BdCipher, MtRandStaysInItsRange) {
  for (int i = 0; i < 1000; ++i) {
    auto v = MtRand(3, 7);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 7);
  }
  EXPECT_EQ(MtRand(5, 5), 5);
}

}  // namespace
}  // namespace brindle
