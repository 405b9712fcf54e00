/*
 * Turns a POST body into form values. parseFormBody picks a reader by the parsed Content-Type; the
 * urlencoded reader cuts the body at each '&', splits a pair at its first '=' and sends both
 * halves through decodeFormComponent. Problems are reported as text in FormParse::error, next to
 * the values that were kept.
 */
#include "FormParser.h"

#include "MediaType.h"

namespace engine::api {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> decodeFormComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else {
      // Both digits must lie inside the text: for "%4" i is 0 and the size is 2, so 0 + 2 >= 2
      // rejects it before text[i + 2] is read.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%2B" gives 2 * 16 + 11 = 43, a '+' that is appended as it is and not read again as a
      // blank.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

FormParse parseUrlEncoded(std::string_view body, const FormLimits& limits) {
  FormParse parse;
  std::size_t pairs = 0;
  while (!body.empty()) {
    const auto end = body.find('&');
    const auto pair = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    if (pair.empty()) continue;
    // Empty pairs do not count towards the limit, malformed ones do. At the limit the pairs
    // already added stay in the result.
    if (++pairs > limits.maxFields) {
      parse.error = "too many form fields";
      break;
    }
    const auto equals = pair.find('=');
    auto key = decodeFormComponent(pair.substr(0, equals));
    auto value = decodeFormComponent(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    if (!key || !value) {
      if (parse.error.empty()) parse.error = "malformed escape in form field";
      continue;
    }
    parse.values.add(std::move(*key), std::move(*value));
  }
  return parse;
}

std::optional<std::string> multipartBoundary(std::string_view contentType) {
  auto media = parseMediaType(contentType);
  if (!media || media->value != "multipart/form-data") return std::nullopt;
  auto it = media->params.find("boundary");
  // RFC 2046: 1 to 70 characters.
  if (it == media->params.end() || it->second.empty() || it->second.size() > 70) return std::nullopt;
  return it->second;
}

FormParse parseFormBody(std::string_view contentType, std::string_view body, const FormLimits& limits) {
  auto media = parseMediaType(contentType);
  if (!media) return {};
  if (media->value == "application/x-www-form-urlencoded") return parseUrlEncoded(body, limits);
  if (media->value != "multipart/form-data") return {};
  auto boundary = multipartBoundary(contentType);
  if (!boundary) return FormParse{{}, "multipart form without a valid boundary"};
  return parseMultipart(body, *boundary, limits);
}

}  // namespace engine::api
