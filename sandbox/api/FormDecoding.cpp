/*
 * Splits a form body or query string at its separators and only then decodes the pieces, so an
 * escaped "&" or "=" stays part of its name or value.
 */
#include "FormDecoding.h"

#include <cctype>

namespace sandbox {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string decodeFormComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The bounds check needs both digits present: "%2B" gives "+", while "%2" and "%zz" are copied
    // as they are.
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::vector<FormField> parseForm(std::string_view body) {
  std::vector<FormField> fields;
  while (!body.empty()) {
    std::size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
    // Empty pieces are dropped: "a=1&&b" gives two fields.
    if (pair.empty()) continue;
    // The first "=" splits, so "a=b=c" has the value "b=c". Without one the value is nullopt,
    // which differs from the empty value of "a=".
    std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      fields.push_back({decodeFormComponent(pair), std::nullopt});
    } else {
      fields.push_back({decodeFormComponent(pair.substr(0, eq)), decodeFormComponent(pair.substr(eq + 1))});
    }
  }
  return fields;
}

}  // namespace sandbox
