/*
 * Parses a header value from left to right: each helper takes the view by reference and cuts off
 * what it consumed, so parseMediaType sees only what is left. A result of nullopt rejects the
 * whole header, with no partly filled MediaType handed out.
 */
#include "MediaType.h"

#include <cctype>

namespace engine::api {

namespace {

// Control characters, blanks, bytes from 0x7F up and the listed separators end a token.
bool isTokenChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  return std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

void skipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A token; type and subtype names may also hold "/".
std::string_view takeToken(std::string_view& text, bool allowSlash) {
  std::size_t n = 0;
  while (n < text.size() && (isTokenChar(text[n]) || (allowSlash && text[n] == '/'))) ++n;
  auto token = text.substr(0, n);
  text.remove_prefix(n);
  return token;
}

// The caller has already seen the opening quote, hence the start at 1. A backslash keeps the next
// character as it is, so "a\"b" yields a"b; without a closing quote the result is nullopt.
std::optional<std::string> takeQuoted(std::string_view& text) {
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      text.remove_prefix(i + 1);
      return out;
    }
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return std::nullopt;
}

std::optional<std::string> takeValue(std::string_view& text) {
  if (!text.empty() && text.front() == '"') return takeQuoted(text);
  auto token = takeToken(text, false);
  // An empty value must be quoted: key="" passes, a bare key= does not.
  if (token.empty()) return std::nullopt;
  return std::string(token);
}

}  // namespace

std::optional<MediaType> parseMediaType(std::string_view header) {
  skipBlanks(header);
  MediaType media;
  // No slash is demanded, which lets a disposition such as "form-data" through as well.
  media.value = lowerCase(takeToken(header, true));
  if (media.value.empty()) return std::nullopt;
  for (;;) {
    skipBlanks(header);
    if (header.empty()) return media;
    if (header.front() != ';') return std::nullopt;
    header.remove_prefix(1);
    skipBlanks(header);
    if (header.empty()) return media;  // a trailing ";" is tolerated
    auto key = lowerCase(takeToken(header, false));
    skipBlanks(header);
    if (key.empty() || header.empty() || header.front() != '=') return std::nullopt;
    header.remove_prefix(1);
    skipBlanks(header);
    auto value = takeValue(header);
    // Keys are already lower case here, so "Name" and "name" count as a repeat.
    if (!value || media.params.count(key)) return std::nullopt;
    media.params.emplace(std::move(key), std::move(*value));
  }
}

}  // namespace engine::api
