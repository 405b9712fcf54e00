/*
 * Reads the head of a site's response and writes the one passed to the client.
 * parseHttpResponseHead checks the status line strictly before it reads any field, so a Complete
 * result has a status from 100 to 999. forwardedResponseHead rebuilds the text from that result
 * and puts this hop's Connection field in place of the site's.
 */
#include "http/HttpResponseHead.h"

#include <charconv>

namespace engine::sps {

namespace {

HttpResponseParse invalidResponse(std::string error) {
  HttpResponseParse parse;
  parse.status = ParseStatus::Invalid;
  parse.error = std::move(error);
  return parse;
}

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

HttpResponseParse parseHttpResponseHead(std::string_view bytes, std::size_t limit) {
  const auto end = headEnd(bytes.substr(0, std::min(bytes.size(), limit)));
  if (end == std::string_view::npos) {
    // No blank line within limit bytes is final; below the limit, the default result means
    // NeedMore.
    if (bytes.size() >= limit) return invalidResponse("response head too large");
    return {};
  }
  const auto lines = splitHeadLines(bytes.substr(0, end));
  // "HTTP/1.1 200 OK": version, a blank, three digits, then a blank and the reason if any.
  const std::string_view statusLine = lines.empty() ? std::string_view() : lines.front();
  const auto blank = statusLine.find(' ');
  const auto version = statusLine.substr(0, blank);
  const auto code = blank == std::string_view::npos ? std::string_view() : statusLine.substr(blank + 1, 3);
  // In "HTTP/1.1 200 OK" the blank is at 8, the code at 9 to 11 and afterCode is " OK". For
  // "HTTP/1.1 2000" it is "0", which the check below rejects.
  const auto afterCode = blank == std::string_view::npos ? std::string_view() : statusLine.substr(blank + 1 + code.size());
  if (!version.starts_with("HTTP/1.") || code.size() != 3 || !isDigits(code) || code.front() == '0' ||
      (!afterCode.empty() && afterCode.front() != ' ')) {
    return invalidResponse("malformed response status line");
  }
  HttpResponseParse parse;
  parse.head.version = std::string(version);
  // The result needs no check: three digits were just verified and they fit an unsigned.
  std::from_chars(code.data(), code.data() + code.size(), parse.head.status);
  if (!afterCode.empty()) parse.head.reason = std::string(afterCode.substr(1));
  parse.head.headers = parseHeaderLines(lines);
  parse.headLength = end;
  parse.status = ParseStatus::Complete;
  return parse;
}

std::string forwardedResponseHead(const HttpResponseHead& head, bool keepAlive) {
  // An empty reason still leaves the blank after the code, so "HTTP/1.1 204" goes out with one
  // trailing blank.
  std::string text = head.version + " " + std::to_string(head.status) + " " + head.reason + "\r\n";
  text.append(endToEndFields(head.headers));
  if (!head.isInterim()) text.append(keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n");
  text.append("\r\n");
  return text;
}

}  // namespace engine::sps
