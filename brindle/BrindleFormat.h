#pragma once
// The brindle text format shared by the application, the engine and the service.
// Layout (before the outer Base64): masked body | stamp ^ salt (13) | salt ^ key (13).
// Readers take stamp and salt from the text, so any writer's texts decipher alike.
#include <optional>
#include <string>
#include <string_view>

namespace brindle {

inline constexpr std::size_t kStampLength = 13;
inline constexpr std::size_t kSaltLength = 13;
inline constexpr std::size_t kKeyLength = 12;
inline constexpr std::size_t kTrailerLength = kStampLength + kSaltLength;

// MD5 of the bytes as 32 lower-case hexadecimal characters.
std::string md5Hex(std::string_view bytes);

// Standard (RFC 4648) Base64 with "=" padding, one line.
std::string base64Encode(std::string_view bytes);

// Strict decoding: the whole text must be canonical padded Base64.
std::optional<std::string> base64DecodeStrict(std::string_view text);

// Lenient decoding: stops at the first bad quantum and keeps what came before it.
struct PartialDecode {
  std::string bytes;
  std::optional<std::string> error;  // text of the first fault, if any
};
PartialDecode base64DecodeLenient(std::string_view text);

// Each byte of text XOR the byte of key at (i mod key length). key must not be empty.
std::string xorCycle(std::string_view key, std::string_view text);

// Writes a brindle text with the given stamp and salt (any 13 bytes each).
std::string encipher(std::string_view plain, std::string_view key, std::string_view stamp,
                     std::string_view salt);

// The parts of a decoded brindle byte string, unmasked. Needs at least kTrailerLength bytes.
struct Unmasked {
  std::string salt;
  std::string stamp;
  std::string bodyBase64;  // the Base64 text of the plain text
};
Unmasked unmask(std::string_view decoded, std::string_view key);

}  // namespace brindle
