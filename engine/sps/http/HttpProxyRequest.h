#pragma once
// The head of a request that a client sends to a local port used as an HTTP proxy.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/HttpHead.h"
#include "struct/Socks5.h"

namespace engine::sps {

inline constexpr std::size_t kHttpHeadLimit = 64 * 1024;

struct HTTPRequest {
  std::string Method;     // upper case
  std::string hostOrURL;  // the request target as written
  std::string version;    // "HTTP/1.1"
  std::vector<HttpHeader> headers;
  std::string Host;       // dial target host:port (IPv6 in brackets), default port added
  std::string URL;        // absolute URL of a request other than CONNECT
  std::string originForm; // path and query sent upstream ("/" when the URL has no path)
  bool isConnect() const { return Method == "CONNECT"; }
  // The first header of that name (case-insensitive), or empty.
  std::string header(std::string_view name) const;
};

struct HttpRequestParse {
  ParseStatus status = ParseStatus::NeedMore;
  HTTPRequest request;
  std::size_t headLength = 0;  // bytes up to and including the blank line, when Complete
  std::string error;           // when Invalid: a short reason for the refusal text; empty when the
                               // first line lacks a method or a target (closed without an answer)
};
// Parses a head that ends in CRLF CRLF (a bare LF LF is accepted); Invalid past limit bytes.
HttpRequestParse parseHttpProxyRequest(std::string_view bytes, std::size_t limit = kHttpHeadLimit);

// The head sent upstream for a request other than CONNECT: the first line in origin form,
// hop-by-hop headers (Connection and what it names, Keep-Alive, TE, Trailer, Upgrade) and
// every Proxy-* header removed (and Content-Length beside a Transfer-Encoding, which frames the
// body), then "Connection: close" so each request has its own upstream.
std::string forwardedHead(const HTTPRequest& request);

// The client keeps its connection for another request: HTTP/1.1 without "close" in
// Connection or Proxy-Connection.
bool clientKeepsAlive(const HTTPRequest& request);

inline constexpr std::string_view kConnectEstablished = "HTTP/1.1 200 Connection established\r\n\r\n";

}  // namespace engine::sps
