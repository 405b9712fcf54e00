/*
 * Turns the bytes a client has sent so far into a request with a dial target, and builds the head
 * that goes upstream. parseHttpProxyRequest finds the end of the head, splits the first line,
 * reads the fields and then has resolveTarget fill Host, URL and originForm. That order matters,
 * because an origin-form target takes its host from the parsed fields. Nothing is kept between
 * calls, so after NeedMore the caller passes the whole buffer again, grown by the new bytes.
 */
#include "http/HttpProxyRequest.h"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <array>
#include <cctype>

namespace engine::sps {

namespace {

std::string upperCase(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char matters because toupper is undefined for the negative values a
  // signed char can hold.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  return upper;
}

// Collects at most three words, whatever the run of blanks between them, and ignores the rest of
// the line. The words are views into line, so they last no longer than its bytes.
std::vector<std::string_view> splitWords(std::string_view line) {
  constexpr std::string_view kBlanks = " \t";
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (words.size() < 3) {
    const auto begin = line.find_first_not_of(kBlanks, position);
    if (begin == std::string_view::npos) break;
    // The last word has no blank after it; min turns that npos into the line's size, which keeps
    // position valid for the next search.
    const auto end = std::min(line.find_first_of(kBlanks, begin), line.size());
    words.push_back(line.substr(begin, end - begin));
    position = end;
  }
  return words;
}

// A target without a port gets the method's default; so does a bare IPv6 literal "[...]".
std::string withDefaultPort(std::string host, bool isConnect) {
  const std::string_view defaultPort = isConnect ? "443" : "80";
  const bool bracketed = !host.empty() && host.front() == '[';
  const bool bareLiteral = bracketed && host.back() == ']';
  // Inside brackets a colon belongs to the address, so it counts as a port mark just for
  // unbracketed hosts. With CONNECT, "h" becomes "h:443" and "[::1]" becomes "[::1]:443", while
  // "[::1]:8443" stays as it is.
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
    // A missing target is not a parser fault here: the empty host turns into ":80" and parsing
    // still completes.
    request.Host = withDefaultPort({}, false);
    request.originForm = originForm ? request.hostOrURL : "/";
    return {};
  }
  // The parsed URL is a view into request.URL, so that string must stay unchanged until
  // originFormOf has run.
  const auto parsed = boost::urls::parse_uri(request.URL);
  if (!parsed) return "invalid request URL: " + parsed.error().message();
  // A path that does not start at a "/" means the authority was not what it seemed ("h:80:81/").
  if (!parsed->encoded_path().empty() && parsed->encoded_path().front() != '/') return "invalid request URL: bad authority";
  request.Host = withDefaultPort(std::string(parsed->encoded_host_and_port()), false);
  request.originForm = originForm ? request.hostOrURL : originFormOf(*parsed);
  return {};
}

HttpRequestParse invalid(std::string error) {
  HttpRequestParse parse;
  parse.status = ParseStatus::Invalid;
  parse.error = std::move(error);
  return parse;
}

}  // namespace

std::string HTTPRequest::header(std::string_view name) const { return headerValue(headers, name); }

HttpRequestParse parseHttpProxyRequest(std::string_view bytes, std::size_t limit) {
  // The search sees just the first limit bytes. A head of exactly limit bytes passes; one that
  // ends a byte later is refused even if it has fully arrived.
  const auto end = headEnd(bytes.substr(0, std::min(bytes.size(), limit)));
  if (end == std::string_view::npos) {
    if (bytes.size() >= limit) return invalid("http head too large");
    return {};
  }
  const auto lines = splitHeadLines(bytes.substr(0, end));
  const auto words = lines.empty() ? std::vector<std::string_view>{} : splitWords(lines.front());
  if (words.size() < 2) return invalid({});

  HttpRequestParse parse;
  auto& request = parse.request;
  request.Method = upperCase(words[0]);
  request.hostOrURL = std::string(words[1]);
  if (words.size() > 2) request.version = std::string(words[2]);
  request.headers = parseHeaderLines(lines);
  // Must follow the header parsing, since absoluteURL looks up Host.
  if (auto fault = resolveTarget(request); !fault.empty()) return invalid(std::move(fault));
  parse.headLength = end;
  parse.status = ParseStatus::Complete;
  return parse;
}

std::string forwardedHead(const HTTPRequest& request) {
  std::string head = request.Method;
  head.append(" ").append(request.isConnect() ? request.hostOrURL : request.originForm).append(" ");
  head.append(request.version.empty() ? std::string_view("HTTP/1.0") : std::string_view(request.version)).append("\r\n");
  std::vector<std::string_view> skip;
  if (!headerElements(request.headers, "transfer-encoding").empty()) skip.push_back("content-length");
  head.append(endToEndFields(request.headers, skip));
  // Added last, after endToEndFields has taken out the client's own Connection field, so the two
  // cannot both appear.
  head.append("Connection: close\r\n\r\n");
  return head;
}

bool clientKeepsAlive(const HTTPRequest& request) {
  // An exact match: HTTP/1.0 or a missing version ends the connection even if the client asked for
  // keep-alive.
  if (request.version != "HTTP/1.1") return false;
  for (const char* name : {"connection", "proxy-connection"}) {
    for (const auto& token : headerElements(request.headers, name)) {
      if (equalsIgnoringCase(token, "close")) return false;
    }
  }
  return true;
}

}  // namespace engine::sps
