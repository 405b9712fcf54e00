#include "newProxy/extract/ExtractQuery.h"

#include <algorithm>
#include <cctype>

#include "Engine.h"
#include "newProxy/api/FormParser.h"

namespace engine::extract {

// A pair with a malformed escape is skipped; the others keep their values, so one bad filter
// never turns the asked-for port back into the default.
ExtractQuery::ExtractQuery(std::string_view target) {
  const auto mark = target.find('?');
  if (mark == std::string_view::npos) return;
  std::string_view query = target.substr(mark + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto equals = pair.find('=');
    auto key = api::decodeFormComponent(pair.substr(0, equals));
    auto value = api::decodeFormComponent(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    if (!key || !value || key->empty()) continue;
    values_.try_emplace(std::move(*key), std::move(*value));
  }
}

std::string ExtractQuery::get(std::string_view key, std::string_view fallback) const {
  const auto found = values_.find(key);
  return found == values_.end() ? std::string(fallback) : found->second;
}

std::optional<PortRange> portRange(const std::string& portText, const std::string& numText) {
  const int port = parseStartInteger(portText);
  const auto num = extractNum(numText);
  if (!num || port < 1 || port > 65535 || port > 65535 - (*num - 1)) return std::nullopt;
  return PortRange{port, *num};
}

std::optional<int> extractNum(const std::string& numText) {
  int num = parseStartInteger(numText);
  if (num == 0) num = 1;
  if (num < 1 || num > kMaxExtractNum) return std::nullopt;
  return num;
}

std::string withoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string allMeansNone(std::string value) { return value == "all" ? std::string() : value; }

std::string countryFilter(std::string value) { return value == "all" ? std::string() : upperCase(std::move(value)); }

}  // namespace engine::extract
