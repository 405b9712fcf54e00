#pragma once
// One request to the local API as the routes see it: the message, who sent it and on which
// port it arrived.
#include "FormValues.h"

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

  // The target without its query.
  std::string_view path() const;
  // The request body's form (url-encoded or multipart); the query string is not read.
  FormValues postForm() const;
};

}  // namespace engine::api
