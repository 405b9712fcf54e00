#pragma once
// One request to the local API as the routes see it: the message, who sent it and on which
// port it arrived.
#include "FormValues.h"
#include "newProxy/ApiReply.h"

#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstdint>
#include <string_view>

namespace engine::api {

using HttpApiRequest = boost::beast::http::request<boost::beast::http::string_body>;

struct ApiCall {
  const HttpApiRequest& request;
  boost::asio::ip::address peer;  // an IPv4 peer of a dual-stack socket shows as IPv4
  std::uint16_t localPort = 0;
  int connection = -1;  // the connection's socket, open while the call is served; -1: none

  // The target without its query.
  std::string_view path() const;
  // The request body's form (url-encoded or multipart); the query string is not read.
  FormValues postForm() const;
  // Whether the caller is gone: it reset the connection. A caller that shut only its write side
  // after a whole request (as `printf ... | nc -N`, socat and many scripts do) still reads the
  // reply; one that closed both ways cannot be told from it before a write, and counts as still
  // there. Routes ask right before each step that spends or binds, so nothing is drawn, bound or
  // charged for a caller gone by then.
  bool callerGone() const;
};

// What a route answers once it finds its caller gone. Nobody reads it; the access line shows
// 499, the status servers log for a caller that closed its request.
ApiReply callerGoneReply();

}  // namespace engine::api
