#pragma once
// The head of a response that a site sends back through an HTTP proxy port.
#include <string>
#include <string_view>
#include <vector>

#include "http/HttpHead.h"
#include "struct/Socks5.h"

namespace engine::sps {

struct HttpResponseHead {
  std::string version;  // "HTTP/1.1"
  unsigned status = 0;  // 100..999
  std::string reason;   // may be empty
  std::vector<HttpHeader> headers;
  // 1xx other than 101: another head follows before the final one.
  bool isInterim() const { return status >= 100 && status < 200 && status != 101; }
};

struct HttpResponseParse {
  ParseStatus status = ParseStatus::NeedMore;
  HttpResponseHead head;
  std::size_t headLength = 0;  // bytes up to and including the blank line, when Complete
  std::string error;           // when Invalid
};
// Parses a head that ends in CRLF CRLF (a bare LF LF is accepted); Invalid past limit bytes.
HttpResponseParse parseHttpResponseHead(std::string_view bytes, std::size_t limit);

// The head passed to the client: the status line as the site wrote it, hop-by-hop fields
// removed, then this hop's own "Connection: keep-alive" or "Connection: close" (an interim
// head gets none).
std::string forwardedResponseHead(const HttpResponseHead& head, bool keepAlive);

}  // namespace engine::sps
