#pragma once
// Which reply is a redirect and what the next request of the chain looks like.
#include "HttpMessage.h"

#include <optional>
#include <string>

namespace engine::client {

bool isRedirectStatus(unsigned status);

struct RedirectStep {
  std::optional<HttpRequest> next;  // set when the chain goes on
  std::string error;                // set when the redirect cannot be followed
};

// current: the request that got the redirect reply; location: its Location header.
// 301, 302 and 303 turn into a GET without body (HEAD stays HEAD); 307 and 308 repeat the
// method and body. Leaving the scheme, host and port of current drops its extra headers,
// so a login header never reaches another site.
RedirectStep followRedirect(const HttpRequest& current, unsigned status, const std::string& location);

// Scheme, host and port of an absolute address ("https://example.com:443"); empty when the
// address does not parse.
std::string originOf(const std::string& url);

}  // namespace engine::client
