#include "newProxy/extract/ExtractQuery.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>

#include <locale.h>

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

namespace {

// One character of UTF-8 text: its code point and how many bytes it takes; 0 bytes where the
// text is not UTF-8 there (a stray, overlong or cut sequence, a surrogate).
struct Utf8Char {
  char32_t code = 0;
  std::size_t length = 0;
};

Utf8Char utf8CharAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  Utf8Char found;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    found = {char32_t{lead & 0x1Fu}, 2};
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    found = {char32_t{lead & 0x0Fu}, 3};
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    found = {char32_t{lead & 0x07u}, 4};
    least = 0x10000;
  } else {
    return {};
  }
  if (at + found.length > text.size()) return {};
  for (std::size_t i = 1; i < found.length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return {};
    found.code = (found.code << 6) | (next & 0x3Fu);
  }
  const bool surrogate = found.code >= 0xD800 && found.code <= 0xDFFF;
  if (found.code < least || found.code > 0x10FFFF || surrogate) return {};
  return found;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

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
    const Utf8Char found = utf8CharAt(text, at);
    if (found.length == 0) {
      upper += text[at++];
      continue;
    }
    appendUtf8(upper, upperCaseOf(found.code));
    at += found.length;
  }
  return upper;
}

std::string allMeansNone(std::string value) { return value == "all" ? std::string() : value; }

std::string countryFilter(std::string value) { return value == "all" ? std::string() : upperCase(value); }

}  // namespace engine::extract
