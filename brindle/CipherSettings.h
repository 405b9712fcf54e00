#pragma once
// Where the cipher key and the application's fixed stamp come from. Both must equal the
// service's values; the defaults are the stand-in service's development values.
#include <optional>
#include <string>

namespace brindle {

struct CipherSettings {
  std::string key;       // 12 ASCII letters or digits
  std::string appStamp;  // 13 decimal digits, written by the application in place of a time

  static CipherSettings developmentDefaults();
  // Development defaults, overridden by QUENBY_BRINDLE_KEY and QUENBY_APP_STAMP when those
  // hold well-formed values. A malformed value is reported on stderr (never its content).
  static CipherSettings fromEnvironment();

  static bool isValidKey(const std::string& key);
  static bool isValidStamp(const std::string& stamp);
};

}  // namespace brindle
