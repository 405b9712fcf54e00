#include "newProxy/service/ServiceOptions.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

namespace engine::service {

namespace {

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

bool readFile(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return !out.empty();
}

}  // namespace

ServiceOptions ServiceOptions::fromEnvironment() {
  ServiceOptions options;
  if (const char* value = env("QUENBY_ENGINE_SERVICE_TIMEOUT_MS")) {
    const std::string_view text(value);
    long long ms = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (ec == std::errc() && end == text.data() + text.size() && ms > 0) {
      options.timeout = std::chrono::milliseconds(ms);
    } else {
      std::cerr << "engine settings: QUENBY_ENGINE_SERVICE_TIMEOUT_MS is malformed; the default is used\n";
    }
  }
  if (const char* path = env("QUENBY_ENGINE_SERVICE_CA_FILE")) {
    std::string pem;
    if (readFile(path, pem)) options.extraCaPem.push_back(std::move(pem));
    else std::cerr << "engine settings: QUENBY_ENGINE_SERVICE_CA_FILE cannot be read; it is ignored\n";
  }
  return options;
}

}  // namespace engine::service
