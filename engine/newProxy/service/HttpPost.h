#pragma once
// The engine's one service client: a form-encoded POST with the engine's fixed headers and one
// time limit for the whole exchange. The body comes back whatever the HTTP status; the callers
// judge it.
#include <boost/asio/awaitable.hpp>

#include <map>
#include <optional>
#include <string>

#include "newProxy/service/ServiceOptions.h"

namespace engine::service {

// Keys are sent once each, in ascending byte order.
using PostForm = std::map<std::string, std::string>;

struct PostResult {
  std::optional<std::string> body;  // set when a reply was read to its end (it may be empty)
  std::string error;                // why not, otherwise
};

// Service addresses travel with the account's user name: https (certificate verified) for any
// host, plain http only for a loopback host.
bool isAllowedServiceUrl(const std::string& url);

boost::asio::awaitable<PostResult> HttpPost(std::string url, PostForm form, std::string userName,
                                            ServiceOptions options);

}  // namespace engine::service
