#include "BrindleFormat.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace brindle {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeReverseAlphabet() {
  std::array<int, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kReverse = makeReverseAlphabet();

int sextet(char c) { return kReverse[static_cast<unsigned char>(c)]; }

// Decodes one 4-character quantum; padding allowed only as the last one or two characters.
// Returns the number of bytes written, or -1 when the quantum is malformed.
int decodeQuantum(std::string_view q, bool isLast, std::string& out) {
  int pads = 0;
  if (q[3] == '=') pads = (q[2] == '=') ? 2 : 1;
  if (pads > 0 && !isLast) return -1;
  std::uint32_t acc = 0;
  for (int i = 0; i < 4 - pads; ++i) {
    int v = sextet(q[i]);
    if (v < 0) return -1;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
  }
  acc <<= 6 * pads;
  if (pads == 2 && (acc & 0xFFFF) != 0) return -1;  // non-canonical trailing bits
  if (pads == 1 && (acc & 0xFF) != 0) return -1;
  out.push_back(static_cast<char>((acc >> 16) & 0xFF));
  if (pads < 2) out.push_back(static_cast<char>((acc >> 8) & 0xFF));
  if (pads < 1) out.push_back(static_cast<char>(acc & 0xFF));
  return 3 - pads;
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve(4 * ((bytes.size() + 2) / 3));
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                      (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                      static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> base64DecodeStrict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    if (decodeQuantum(text.substr(i, 4), i + 4 == text.size(), out) < 0) return std::nullopt;
  }
  return out;
}

PartialDecode base64DecodeLenient(std::string_view text) {
  PartialDecode result;
  result.bytes.reserve(text.size() / 4 * 3);
  std::size_t i = 0;
  for (; i + 4 <= text.size(); i += 4) {
    if (decodeQuantum(text.substr(i, 4), i + 4 == text.size(), result.bytes) < 0) {
      result.error = "illegal base64 data at input byte " + std::to_string(i);
      return result;
    }
  }
  if (i != text.size()) {
    result.error = "illegal base64 data at input byte " + std::to_string(i);
  }
  return result;
}

std::string xorCycle(std::string_view key, std::string_view text) {
  if (key.empty()) throw std::invalid_argument("xor key must not be empty");
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

std::string encipher(std::string_view plain, std::string_view key, std::string_view stamp,
                     std::string_view salt) {
  std::string mask = md5Hex(std::string(stamp) + std::string(salt) + std::string(key));
  std::string framed = xorCycle(mask, base64Encode(plain));
  framed += xorCycle(salt, stamp);
  framed += xorCycle(key, salt);
  return base64Encode(framed);
}

Unmasked unmask(std::string_view decoded, std::string_view key) {
  const std::size_t n = decoded.size();
  Unmasked parts;
  parts.salt = xorCycle(key, decoded.substr(n - kSaltLength));
  parts.stamp = xorCycle(parts.salt, decoded.substr(n - kTrailerLength, kStampLength));
  std::string mask = md5Hex(parts.stamp + parts.salt + std::string(key));
  parts.bodyBase64 = xorCycle(mask, decoded.substr(0, n - kTrailerLength));
  return parts;
}

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else return false;
    if (i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(bytes[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace brindle
