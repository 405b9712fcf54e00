/*
 * Writes brindle texts under a fresh stamp and salt, and reads them back by undoing the outer
 * Base64, the masks and then the body's own Base64, giving the empty text when too little can be
 * read.
 */
#include "BdCipher.h"

#include <chrono>
#include <cstdio>

#include "BrindleFormat.h"
#include "RandomSource.h"

namespace brindle {

std::string GetTime(std::string_view) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return std::to_string(ms + 36'000'000);
}

long long MtRand(long long low, long long high) { return randomBelow(low, high); }

std::string RandStr(std::string_view, std::size_t count) {
  return randomText("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", count);
}

std::string BdEncode(std::string_view text, std::string_view key) {
  return encipher(text, key, GetTime("13"), RandStr("r", kSaltLength));
}

std::string BdDecode(std::string_view text, std::string_view key) {
  if (key.empty()) return {};
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == ' ') c = '+';
  }
  PartialDecode outer = base64DecodeLenient(spaced);
  if (outer.error) std::printf("%s\n", outer.error->c_str());
  // unmask subtracts the 26 trailer bytes from this unsigned size, so 25 bytes would wrap around;
  // exactly 26 pass and leave an empty body.
  if (outer.bytes.size() < kTrailerLength) return {};
  // The body is decoded leniently as well: whatever came before a fault is the result.
  return base64DecodeLenient(unmask(outer.bytes, key).bodyBase64).bytes;
}

}  // namespace brindle
