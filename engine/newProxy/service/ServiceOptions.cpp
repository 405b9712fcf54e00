/*
 * Builds the service settings from the defaults and then lets environment variables override them
 * one by one.
 */
#include "newProxy/service/ServiceOptions.h"

#include "newProxy/client/LineCheck.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace engine::service {

namespace {

// A variable set to an empty text counts as unset, so it causes no malformed-value message.
const char* env(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

}  // namespace

ServiceOptions ServiceOptions::fromEnvironment() {
  ServiceOptions options;
  if (const char* value = env("QUENBY_ENGINE_SERVICE_TIMEOUT_MS")) {
    const std::string_view text(value);
    long long ms = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    // The number must fill the whole text: "1500" gives 1.5 seconds, while "1500ms" stops at the
    // "m" and keeps the default, as do 0 and a number too large for long long.
    if (ec == std::errc() && end == text.data() + text.size() && ms > 0) {
      options.timeout = std::chrono::milliseconds(ms);
    } else {
      std::cerr << "engine settings: QUENBY_ENGINE_SERVICE_TIMEOUT_MS is malformed; the default is used\n";
    }
  }
  if (auto pem = caFileFromEnvironment()) options.extraCaPem.push_back(std::move(*pem));
  return options;
}

}  // namespace engine::service
