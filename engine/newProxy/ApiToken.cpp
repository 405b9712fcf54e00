/*
 * Writes 16 random bytes as hex, high digit first, so 0x3f becomes "3f"; when the generator fails
 * it throws rather than return a predictable token.
 */
#include "newProxy/ApiToken.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace engine {

std::string newApiToken() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random bytes for the API token");
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 0xF];
  }
  return token;
}

}  // namespace engine
