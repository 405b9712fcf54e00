/*
 * Encodes form fields and gives read access to a reply's status line and headers. Field order and
 * repeated keys are kept, and encodeForm passes keys and values through the same encoder.
 */
#include "HttpMessage.h"

#include <algorithm>
#include <cctype>

#include <boost/beast/core/string.hpp>

namespace engine::client {

namespace {

bool isUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

void appendFormEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Taken as unsigned so that a byte above 0x7F gives a table index of 0 to 15 in both halves. "&"
  // is 0x26: high half 2, low half 6, hence "%26".
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
}

}  // namespace

std::string HttpResponse::statusText() const {
  std::string text = std::to_string(status);
  if (!reason.empty()) {
    text += ' ';
    text += reason;
  }
  return text;
}

// With repeated headers the first one wins.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
  auto it = std::find_if(headers.begin(), headers.end(),
                         [&](const HttpHeader& h) { return boost::beast::iequals(h.name, name); });
  if (it == headers.end()) return std::nullopt;
  return it->value;
}

std::string encodeForm(const FormFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += '&';
    appendFormEncoded(out, key);
    out += '=';
    appendFormEncoded(out, value);
  }
  return out;
}

}  // namespace engine::client
