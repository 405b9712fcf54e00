#pragma once
// The application's side of the brindle cipher: a fixed stamp, a lower-case salt and a
// strict reader that reports every malformed text to its caller.
#include <stdexcept>
#include <string>
#include <string_view>

#include "CipherSettings.h"

class CryptoUtils {
 public:
  struct CipherError : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  static std::string brindleEncrypto(std::string_view text);
  // Throws CipherError for a text that is not Base64, decodes to fewer than 26 bytes,
  // carries a body that is not Base64, or deciphers to bytes that are not UTF-8.
  static std::string brindleDecrypto(std::string_view brindleText);

  static std::string _doEor(std::string_view key, std::string_view text);
  static std::string stringTobase64(std::string_view text);
  static std::string base64ToString(std::string_view base64);  // throws CipherError
  static std::string md5String(std::string_view text);
  static std::string _getRandomStr();

  // The key and the fixed stamp in use; replaced once at start-up from the settings.
  static void configure(const brindle::CipherSettings& settings);
  static brindle::CipherSettings settings();
};
