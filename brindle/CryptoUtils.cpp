/*
 * Writes and reads brindle texts under settings shared by the whole process. Encryption joins the
 * key and stamp in use with a fresh salt; decryption undoes the outer Base64, unmasks the bytes
 * with the key, undoes the body's own Base64 and accepts the result only as UTF-8. Both work on a
 * copy of the settings taken under settingsMutex, so configure can replace them meanwhile.
 */
#include "CryptoUtils.h"

#include <mutex>
#include <random>

#include "BrindleFormat.h"
#include "RandomSource.h"
#include "Utf8Text.h"

namespace {

std::mutex settingsMutex;

brindle::CipherSettings& currentSettings() {
  // Built at the first call, which is when the environment is read. Callers hold settingsMutex,
  // since the reference returned is to the shared object itself.
  static brindle::CipherSettings settings = brindle::CipherSettings::fromEnvironment();
  return settings;
}

}  // namespace

void CryptoUtils::configure(const brindle::CipherSettings& settings) {
  std::lock_guard lock(settingsMutex);
  currentSettings() = settings;
}

brindle::CipherSettings CryptoUtils::settings() {
  std::lock_guard lock(settingsMutex);
  return currentSettings();
}

std::string CryptoUtils::brindleEncrypto(std::string_view text) {
  const auto s = settings();
  return brindle::encipher(text, s.key, s.appStamp, _getRandomStr());
}

std::string CryptoUtils::brindleDecrypto(std::string_view brindleText) {
  const auto s = settings();
  auto decoded = brindle::base64DecodeStrict(brindleText);
  if (!decoded) throw CipherError("brindle text is not valid Base64");
  // An empty plain text leaves nothing but the trailer, so a size equal to kTrailerLength passes.
  if (decoded->size() < brindle::kTrailerLength) throw CipherError("brindle text is too short");
  auto body = brindle::base64DecodeStrict(brindle::unmask(*decoded, s.key).bodyBase64);
  if (!body) throw CipherError("brindle body is not valid Base64");
  if (!brindle::isValidUtf8(*body)) throw CipherError("brindle text is not UTF-8");
  return *body;
}

std::string CryptoUtils::_doEor(std::string_view key, std::string_view text) {
  return brindle::xorCycle(key, text);
}

std::string CryptoUtils::stringTobase64(std::string_view text) { return brindle::base64Encode(text); }

std::string CryptoUtils::base64ToString(std::string_view base64) {
  auto decoded = brindle::base64DecodeStrict(base64);
  if (!decoded) throw CipherError("text is not valid Base64");
  return *decoded;
}

std::string CryptoUtils::md5String(std::string_view text) { return brindle::md5Hex(text); }

std::string CryptoUtils::_getRandomStr() {
  return brindle::randomText("abcdefghijklmnopqrstuvwxyz0123456789", brindle::kSaltLength);
}
