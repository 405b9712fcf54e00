/*
 * Supplies the key and stamp by starting from the built-in defaults and replacing each one
 * separately when its environment variable holds a well-formed value.
 */
#include "CipherSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace brindle {
namespace {

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so the default stays and no message is printed.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

bool allOf(const std::string& text, int (*predicate)(int)) {
  // Taking each character as unsigned char keeps negative values out of the predicate, and the
  // 0x80 bound rejects letters that a locale might add. Empty text would pass, so callers check
  // the length first.
  return std::all_of(text.begin(), text.end(),
                     [predicate](unsigned char c) { return c < 0x80 && predicate(c) != 0; });
}

}  // namespace

CipherSettings CipherSettings::developmentDefaults() { return {"sandboxKey26", "1700000000000"}; }

bool CipherSettings::isValidKey(const std::string& key) {
  return key.size() == 12 && allOf(key, std::isalnum);
}

bool CipherSettings::isValidStamp(const std::string& stamp) {
  return stamp.size() == 13 && allOf(stamp, std::isdigit);
}

CipherSettings CipherSettings::fromEnvironment() {
  CipherSettings settings = developmentDefaults();
  if (auto key = environmentValue("QUENBY_BRINDLE_KEY")) {
    if (isValidKey(*key)) settings.key = *key;
    else std::fputs("QUENBY_BRINDLE_KEY ignored: it must be 12 ASCII letters or digits\n", stderr);
  }
  if (auto stamp = environmentValue("QUENBY_APP_STAMP")) {
    if (isValidStamp(*stamp)) settings.appStamp = *stamp;
    else std::fputs("QUENBY_APP_STAMP ignored: it must be 13 decimal digits\n", stderr);
  }
  return settings;
}

}  // namespace brindle
