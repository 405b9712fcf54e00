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

// Decodes one 4-character quantum into out, which has room for 3 bytes; padding allowed only as
// the last one or two characters. Returns the number of bytes written, or -1 when the quantum is
// malformed.
int decodeQuantum(const char* q, bool isLast, char* out) {
  const int pads = isLast && q[3] == '=' ? (q[2] == '=' ? 2 : 1) : 0;
  // A "=" anywhere else is no sextet: the quantum is malformed.
  const int a = sextet(q[0]), b = sextet(q[1]), c = pads == 2 ? 0 : sextet(q[2]), d = pads > 0 ? 0 : sextet(q[3]);
  if ((a | b | c | d) < 0) return -1;
  const auto acc = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
  if (pads == 2 && (acc & 0xFFFF) != 0) return -1;  // non-canonical trailing bits
  if (pads == 1 && (acc & 0xFF) != 0) return -1;
  out[0] = static_cast<char>((acc >> 16) & 0xFF);
  out[1] = static_cast<char>((acc >> 8) & 0xFF);
  out[2] = static_cast<char>(acc & 0xFF);
  return 3 - pads;
}

// Decodes whole quanta from the start of text into bytes (sized to what they hold); the offset
// of the first malformed quantum, or nullopt when every one of them read.
std::optional<std::size_t> decodeQuanta(std::string_view text, std::string& bytes) {
  const std::size_t whole = text.size() / 4 * 4;
  bytes.resize(whole / 4 * 3);
  std::size_t written = 0;
  for (std::size_t i = 0; i < whole; i += 4) {
    const int got = decodeQuantum(text.data() + i, i + 4 == text.size(), bytes.data() + written);
    if (got < 0) {
      bytes.resize(written);
      return i;
    }
    written += static_cast<std::size_t>(got);
  }
  bytes.resize(written);
  return std::nullopt;
}

// Handed EVP_md5(), OpenSSL looks its implementation up again, behind a lock, for every digest;
// fetched once, a digest of a short text takes 40 % of that time. A table sorted by its IPs
// deciphers every row's.
const EVP_MD* md5Method() {
  static EVP_MD* const method = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return method;
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (md5Method() == nullptr || EVP_Digest(bytes.data(), bytes.size(), digest, &length, md5Method(), nullptr) != 1) {
    throw std::runtime_error("MD5 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(length * 2, '\0');
  for (unsigned int i = 0; i < length; ++i) {
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0x0F];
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
  if (decodeQuanta(text, out)) return std::nullopt;
  return out;
}

PartialDecode base64DecodeLenient(std::string_view text) {
  PartialDecode result;
  const auto badAt = decodeQuanta(text, result.bytes);
  if (badAt) {
    result.error = "illegal base64 data at input byte " + std::to_string(*badAt);
  } else if (text.size() % 4 != 0) {
    result.error = "illegal base64 data at input byte " + std::to_string(text.size() / 4 * 4);
  }
  return result;
}

std::string xorCycle(std::string_view key, std::string_view text) {
  if (key.empty()) throw std::invalid_argument("xor key must not be empty");
  std::string out(text);
  for (std::size_t i = 0, k = 0; i < out.size(); ++i, k = k + 1 == key.size() ? 0 : k + 1) {
    out[i] = static_cast<char>(out[i] ^ key[k]);
  }
  return out;
}

namespace {

// The body's mask: the MD5 of stamp, salt and key.
std::string maskOf(std::string_view stamp, std::string_view salt, std::string_view key) {
  std::string text;
  text.reserve(stamp.size() + salt.size() + key.size());
  text.append(stamp).append(salt).append(key);
  return md5Hex(text);
}

}  // namespace

std::string encipher(std::string_view plain, std::string_view key, std::string_view stamp,
                     std::string_view salt) {
  std::string mask = maskOf(stamp, salt, key);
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
  std::string mask = maskOf(parts.stamp, parts.salt, key);
  parts.bodyBase64 = xorCycle(mask, decoded.substr(0, n - kTrailerLength));
  return parts;
}

}  // namespace brindle
