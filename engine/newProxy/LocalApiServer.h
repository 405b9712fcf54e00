#pragma once
// The engine's local HTTP API, on loopback only. Requests go to a handler; until routes are
// registered every request gets 404 "404 page not found".
#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>
#include <memory>
#include <string>

#include "newProxy/ApiReply.h"
#include "newProxy/IoPool.h"

namespace engine {

using ApiRequest = boost::beast::http::request<boost::beast::http::string_body>;
// The peer's address comes with the request so routes can check who calls.
using ApiHandler = std::function<boost::asio::awaitable<ApiReply>(const ApiRequest&, const std::string& peer)>;

ApiReply notFoundReply();

class LocalApiServer {
 public:
  LocalApiServer(IoPool& pool, ApiHandler handler);
  // Binds 127.0.0.1:port and starts serving; the error text when it cannot.
  std::string listen(int port);

 private:
  IoPool& pool_;
  std::shared_ptr<const ApiHandler> handler_;
};

}  // namespace engine
