#include "newProxy/extract/ExtractQuery.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>

#include <locale.h>

#include "Engine.h"
#include "Utf8Text.h"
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

namespace {

// glibc's Unicode letter cases, whatever locale the process runs in (the engine never sets
// one). C.UTF-8 is part of every glibc install this engine runs on (libc-bin ships it).
locale_t unicodeCases() {
  static const locale_t cases = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (cases == locale_t{}) throw std::runtime_error("the C.UTF-8 locale is not installed");
  return cases;
}

char32_t upperCaseOf(char32_t code) {
  if (code < 0x80) return code >= U'a' && code <= U'z' ? code - (U'a' - U'A') : code;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), unicodeCases()));
}

}  // namespace

std::string upperCase(std::string_view text) {
  std::string upper;
  upper.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const brindle::Utf8Char found = brindle::utf8CharAt(text, at);
    if (found.length == 0) {
      upper += text[at++];
      continue;
    }
    brindle::appendUtf8(upper, upperCaseOf(found.code));
    at += found.length;
  }
  return upper;
}

std::string allMeansNone(std::string value) { return value == "all" ? std::string() : value; }

std::string countryFilter(std::string value) { return value == "all" ? std::string() : upperCase(value); }

}  // namespace engine::extract
