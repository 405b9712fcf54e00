/*
 * Wraps the brindle routines with one key for both directions. The salt comes from a hash of the
 * plain text, so encipher needs no random source or stored state.
 */
#include "SandboxCipher.h"

#include <utility>

#include "BrindleFormat.h"
#include "Utf8Text.h"

namespace sandbox {
namespace {

// Any 13 characters may stand in the stamp; a fixed one keeps the output stable.
constexpr std::string_view kStamp = "1700000000000";

std::string saltFor(std::string_view plain) {
  return brindle::md5Hex(std::string("sandbox-salt:").append(plain)).substr(0, brindle::kSaltLength);
}

}  // namespace

SandboxCipher::SandboxCipher(std::string key) : key_(std::move(key)) {}

std::string SandboxCipher::encipher(std::string_view plain) const {
  return brindle::encipher(plain, key_, kStamp, saltFor(plain));
}

std::optional<std::string> SandboxCipher::decipher(std::string_view brindleText) const {
  std::string text(brindleText);
  for (char& c : text) {
    if (c == ' ') c = '+';
  }
  auto outer = brindle::base64DecodeStrict(text);
  // Text that is not strict base64, or is too short to hold the trailer, ends here before unmask
  // reads it.
  if (!outer || outer->size() < brindle::kTrailerLength) return std::nullopt;
  auto plain = brindle::base64DecodeStrict(brindle::unmask(*outer, key_).bodyBase64);
  if (!plain || !brindle::isValidUtf8(*plain)) return std::nullopt;
  return plain;
}

}  // namespace sandbox
