/*
 * Builds the engine's settings from defaults and environment variables. fromEnvironment starts
 * from a default-constructed record and replaces one field at a time, so a value that fails its
 * parser costs only its own setting. The parsers write their result only once the text is
 * accepted, which is what keeps the default in place after a failure.
 */
#include "newProxy/EngineSettings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace engine {

namespace {

// A variable set to the empty string counts as unset, so it neither overrides a default nor gets
// reported.
const char* env(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

bool parseCount(const char* text, std::size_t& out) {
  const std::string_view view(text);
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
  // from_chars stops at the first character it can't use, so the end check is what rejects "12x";
  // zero and values too large for size_t fail too.
  if (ec != std::errc() || end != view.data() + view.size() || value == 0) return false;
  out = value;
  return true;
}

void reportMalformed(const char* name) {
  std::cerr << "engine settings: " << name << " is malformed; the default is used\n";
}

bool parseNetwork(const std::string& item, std::vector<AllowedNetwork>& out) {
  boost::system::error_code ec;
  if (item.find('/') == std::string::npos) {
    const auto address = boost::asio::ip::make_address(item, ec);
    if (ec) return false;
    if (address.is_v4()) out.emplace_back(boost::asio::ip::network_v4(address.to_v4(), 32));
    else out.emplace_back(boost::asio::ip::network_v6(address.to_v6(), 128));
    return true;
  }
  if (item.find(':') == std::string::npos) {
    const auto network = boost::asio::ip::make_network_v4(item, ec);
    if (ec) return false;
    out.emplace_back(network);
    return true;
  }
  const auto network = boost::asio::ip::make_network_v6(item, ec);
  if (ec) return false;
  out.emplace_back(network);
  return true;
}

}  // namespace

bool EngineSettings::isValidPlaceholderPassword(const std::string& text) {
  return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool EngineSettings::parseAllowList(const std::string& text, std::vector<AllowedNetwork>& out) {
  std::vector<AllowedNetwork> parsed;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    // For an item of blanks alone both searches give npos: the first erase empties it, and npos +
    // 1 wraps to 0 for the second.
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (item.empty()) continue;
    if (!parseNetwork(item, parsed)) return false;
  }
  out = std::move(parsed);
  return true;
}

EngineSettings EngineSettings::fromEnvironment() {
  EngineSettings settings;
  settings.cipher = brindle::CipherSettings::fromEnvironment();
  if (const char* value = env("QUENBY_ENGINE_PLACEHOLDER_PASSWORD")) {
    if (isValidPlaceholderPassword(value)) settings.placeholderPassword = value;
    else reportMalformed("QUENBY_ENGINE_PLACEHOLDER_PASSWORD");
  }
  if (const char* value = env("QUENBY_ENGINE_MAX_CONNECTIONS")) {
    if (!parseCount(value, settings.maxClientConnections)) reportMalformed("QUENBY_ENGINE_MAX_CONNECTIONS");
  }
  if (const char* value = env("QUENBY_ENGINE_MAX_RECORDS")) {
    if (!parseCount(value, settings.maxForwardRecords)) reportMalformed("QUENBY_ENGINE_MAX_RECORDS");
  }
  if (const char* value = env("QUENBY_ENGINE_LOG_FILE")) settings.logFile = value;
  if (const char* value = env("QUENBY_ENGINE_LOG_MAX_BYTES")) {
    // Parsed into a local because parseCount takes a size_t reference and logMaxBytes is a
    // uint64_t, a distinct type on some platforms.
    std::size_t bytes = 0;
    if (parseCount(value, bytes)) settings.logMaxBytes = bytes;
    else reportMalformed("QUENBY_ENGINE_LOG_MAX_BYTES");
  }
  if (const char* value = env("QUENBY_ENGINE_LAN_SHARING")) {
    const std::string text(value);
    // Only these two exact spellings turn sharing on; "TRUE" or "yes" leaves it off.
    settings.lanSharing = text == "1" || text == "true";
  }
  if (const char* value = env("QUENBY_ENGINE_LAN_ALLOW")) {
    if (!parseAllowList(value, settings.lanAllowList)) reportMalformed("QUENBY_ENGINE_LAN_ALLOW");
  }
  return settings;
}

}  // namespace engine
