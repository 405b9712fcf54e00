#include "http/HttpProxyRequest.h"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::sps {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::string_view withoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  return upper;
}

// Offset just past the blank line that ends the head (CRLF CRLF, LF LF or a mix), or npos.
std::size_t headEnd(std::string_view bytes) {
  std::size_t lineStart = 0;
  while (lineStart < bytes.size()) {
    const auto lineFeed = bytes.find('\n', lineStart);
    if (lineFeed == std::string_view::npos) return std::string_view::npos;
    if (withoutCarriageReturn(bytes.substr(lineStart, lineFeed - lineStart)).empty() && lineStart > 0) {
      return lineFeed + 1;
    }
    lineStart = lineFeed + 1;
  }
  return std::string_view::npos;
}

std::vector<std::string_view> splitLines(std::string_view head) {
  std::vector<std::string_view> lines;
  std::size_t lineStart = 0;
  while (lineStart < head.size()) {
    auto lineFeed = head.find('\n', lineStart);
    if (lineFeed == std::string_view::npos) lineFeed = head.size();
    const auto line = withoutCarriageReturn(head.substr(lineStart, lineFeed - lineStart));
    if (line.empty()) break;
    lines.push_back(line);
    lineStart = lineFeed + 1;
  }
  return lines;
}

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (words.size() < 3) {
    const auto begin = line.find_first_not_of(kBlanks, position);
    if (begin == std::string_view::npos) break;
    const auto end = std::min(line.find_first_of(kBlanks, begin), line.size());
    words.push_back(line.substr(begin, end - begin));
    position = end;
  }
  return words;
}

std::vector<HttpHeader> parseHeaders(const std::vector<std::string_view>& lines) {
  std::vector<HttpHeader> headers;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto line = lines[i];
    // An obsolete folded line continues the previous value; it is passed on unfolded.
    if (kBlanks.find(line.front()) != std::string_view::npos) {
      if (!headers.empty()) headers.back().value.append(" ").append(trimBlanks(line));
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const auto name = trimBlanks(line.substr(0, colon));
    if (name.empty()) continue;
    headers.push_back({std::string(name), std::string(trimBlanks(line.substr(colon + 1)))});
  }
  return headers;
}

// A target without a port gets the method's default; so does a bare IPv6 literal "[...]".
std::string withDefaultPort(std::string host, bool isConnect) {
  const std::string_view defaultPort = isConnect ? "443" : "80";
  const bool bracketed = !host.empty() && host.front() == '[';
  const bool bareLiteral = bracketed && host.back() == ']';
  if ((!bracketed && host.find(':') == std::string::npos) || bareLiteral) host.append(":").append(defaultPort);
  return host;
}

// The absolute URL of a request other than CONNECT: the target itself in absolute form, or
// built from the Host header for an origin-form target; empty when neither is there.
std::string absoluteURL(const HTTPRequest& request) {
  if (request.hostOrURL.empty() || request.hostOrURL.front() != '/') return request.hostOrURL;
  const auto host = request.header("host");
  if (host.empty()) return {};
  return "http://" + host + request.hostOrURL;
}

std::string originFormOf(const boost::urls::url_view& url) {
  std::string origin(url.encoded_path());
  if (origin.empty()) origin = "/";
  if (url.has_query()) origin.append("?").append(url.encoded_query());
  return origin;
}

// Fills Host, URL and originForm; returns the parser's fault, or empty.
std::string resolveTarget(HTTPRequest& request) {
  if (request.isConnect()) {
    request.Host = withDefaultPort(request.hostOrURL, true);
    return {};
  }
  request.URL = absoluteURL(request);
  const bool originForm = !request.hostOrURL.empty() && request.hostOrURL.front() == '/';
  if (request.URL.empty()) {
    request.Host = withDefaultPort({}, false);
    request.originForm = originForm ? request.hostOrURL : "/";
    return {};
  }
  const auto parsed = boost::urls::parse_uri(request.URL);
  if (!parsed) return "invalid request URL: " + parsed.error().message();
  // A path that does not start at a "/" means the authority was not what it seemed ("h:80:81/").
  if (!parsed->encoded_path().empty() && parsed->encoded_path().front() != '/') return "invalid request URL: bad authority";
  request.Host = withDefaultPort(std::string(parsed->encoded_host_and_port()), false);
  request.originForm = originForm ? request.hostOrURL : originFormOf(*parsed);
  return {};
}

bool isHopByHop(std::string_view name, const std::vector<std::string>& namedByConnection) {
  constexpr std::array<std::string_view, 5> kHopByHop = {"connection", "keep-alive", "te", "trailer", "upgrade"};
  if (startsWithIgnoringCase(name, "proxy-")) return true;
  const auto matches = [name](std::string_view other) { return equalsIgnoringCase(name, other); };
  return std::any_of(kHopByHop.begin(), kHopByHop.end(), matches) ||
         std::any_of(namedByConnection.begin(), namedByConnection.end(), matches);
}

std::vector<std::string> namesListedInConnection(const std::vector<HttpHeader>& headers) {
  std::vector<std::string> names;
  for (const auto& header : headers) {
    if (!equalsIgnoringCase(header.name, "connection")) continue;
    std::string_view tokens = header.value;
    while (!tokens.empty()) {
      const auto comma = std::min(tokens.find(','), tokens.size());
      const auto token = trimBlanks(tokens.substr(0, comma));
      if (!token.empty()) names.emplace_back(token);
      tokens.remove_prefix(std::min(comma + 1, tokens.size()));
    }
  }
  return names;
}

HttpRequestParse invalid(std::string error) {
  HttpRequestParse parse;
  parse.status = ParseStatus::Invalid;
  parse.error = std::move(error);
  return parse;
}

}  // namespace

std::string HTTPRequest::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (equalsIgnoringCase(h.name, name)) return h.value;
  }
  return {};
}

HttpRequestParse parseHttpProxyRequest(std::string_view bytes, std::size_t limit) {
  const auto end = headEnd(bytes.substr(0, std::min(bytes.size(), limit)));
  if (end == std::string_view::npos) {
    if (bytes.size() >= limit) return invalid("http head too large");
    return {};
  }
  const auto lines = splitLines(bytes.substr(0, end));
  const auto words = lines.empty() ? std::vector<std::string_view>{} : splitWords(lines.front());
  if (words.size() < 2) return invalid({});

  HttpRequestParse parse;
  auto& request = parse.request;
  request.Method = upperCase(words[0]);
  request.hostOrURL = std::string(words[1]);
  if (words.size() > 2) request.version = std::string(words[2]);
  request.headers = parseHeaders(lines);
  if (auto fault = resolveTarget(request); !fault.empty()) return invalid(std::move(fault));
  parse.headLength = end;
  parse.status = ParseStatus::Complete;
  return parse;
}

std::string forwardedHead(const HTTPRequest& request) {
  const auto namedByConnection = namesListedInConnection(request.headers);
  std::string head = request.Method;
  head.append(" ").append(request.isConnect() ? request.hostOrURL : request.originForm).append(" ");
  head.append(request.version.empty() ? std::string_view("HTTP/1.0") : std::string_view(request.version)).append("\r\n");
  for (const auto& header : request.headers) {
    if (isHopByHop(header.name, namedByConnection)) continue;
    head.append(header.name).append(": ").append(header.value).append("\r\n");
  }
  head.append("Connection: close\r\n\r\n");
  return head;
}

}  // namespace engine::sps
