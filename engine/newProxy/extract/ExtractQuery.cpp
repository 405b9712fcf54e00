#include "newProxy/extract/ExtractQuery.h"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <cctype>

#include "Engine.h"

namespace engine::extract {

ExtractQuery::ExtractQuery(std::string_view target) {
  const auto parsed = boost::urls::parse_origin_form(target);
  if (!parsed) return;
  for (const auto& param : parsed->params()) values_.try_emplace(std::string(param.key), std::string(param.value));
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
