/*
 * Renders extraction results as plain text or as JSON assembled by hand, which fixes the order of
 * the keys. Rows pass through a rowJson overload chosen by their type and are joined by rowsReply,
 * while strings go through appendJsonString. The text forms skip JSON and write one line per row.
 */
#include "newProxy/extract/ExtractAnswer.h"

#include <algorithm>

#include "newProxy/JsonReturn.h"
#include "newProxy/JsonText.h"

namespace engine::extract {

namespace {

// out must already hold the opening brace, since back() needs a non-empty string. A finished
// member ends in a quote or digit, so a final '{' can only mean that no member came before.
void appendMember(std::string& out, const char* key, const std::string& text) {
  if (out.back() != '{') out += ',';
  appendJsonString(out, key);
  out += ':';
  appendJsonString(out, text);
}

void appendMember(std::string& out, const char* key, int number) {
  if (out.back() != '{') out += ',';
  appendJsonString(out, key);
  out += ':';
  // Numbers are written without quotes: port 8080 gives "port":8080.
  out += std::to_string(number);
}

std::string rowJson(const IpOutList& row) {
  std::string out = "{";
  appendMember(out, "ip", row.ip);
  appendMember(out, "port", row.port);
  appendMember(out, "country", row.country);
  appendMember(out, "state", row.state);
  appendMember(out, "city", row.city);
  appendMember(out, "zip", row.zip);
  appendMember(out, "out_ip", row.out_ip);
  return out + "}";
}

std::string rowJson(const TodayProxyList& row) {
  std::string out = "{";
  appendMember(out, "ip", row.ip);
  appendMember(out, "country", row.country);
  appendMember(out, "state", row.state);
  appendMember(out, "city", row.city);
  appendMember(out, "zip", row.zip);
  appendMember(out, "out_ip", row.out_ip);
  appendMember(out, "sn", row.sn);
  return out + "}";
}

// An empty list still yields a complete object: code 0 with no rows starts {"code":0,"data":[] and
// then carries the message.
template <typename Row>
ApiReply rowsReply(int code, const std::string& msg, const std::vector<Row>& rows) {
  std::string body = "{\"code\":" + std::to_string(code) + ",\"data\":[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i != 0) body += ',';
    body += rowJson(rows[i]);
  }
  body += "],\"msg\":";
  appendJsonString(body, msg);
  body += '}';
  return ApiReply{200, kApiContentType, std::move(body)};
}

}  // namespace

ApiReply textAnswer(std::string body) { return ApiReply{200, "text/plain;charset=UTF-8", std::move(body)}; }

ApiReply shortTextAnswer(std::string body) { return ApiReply{200, "text/plain; charset=utf-8", std::move(body)}; }

ApiReply failureAnswer(const std::string& t, const std::string& msg) {
  // The comparison is case-sensitive, so "TXT" gets the JSON form.
  if (t == "txt") return textAnswer(msg);
  return JsonReturn(-1, msg);
}

ApiReply rowsAnswer(int code, const std::string& msg, const std::vector<IpOutList>& rows) {
  return rowsReply(code, msg, rows);
}

ApiReply rowsAnswer(int code, const std::string& msg, const std::vector<TodayProxyList>& rows) {
  return rowsReply(code, msg, rows);
}

// A limit above the row count is harmless, and 0 gives an empty text. With limit 1, two rows yield
// one line, which still ends in "\r\n".
std::string ipOutText(const std::vector<IpOutList>& rows, std::size_t limit) {
  std::string text;
  for (std::size_t i = 0; i < std::min(limit, rows.size()); ++i) {
    text += rows[i].ip + ":" + std::to_string(rows[i].port) + "\r\n";
  }
  return text;
}

std::string todayProxyText(const std::vector<TodayProxyList>& rows, std::size_t limit) {
  std::string text;
  for (std::size_t i = 0; i < std::min(limit, rows.size()); ++i) text += rows[i].sn + ":" + rows[i].out_ip + "\r\n";
  return text;
}

}  // namespace engine::extract
