#pragma once
// The local API's route table: method and exact path to a handler, with gates that guard
// every path under a prefix. A call a gate refuses reaches no handler; a call to a path no
// route has gets 404 "404 page not found", one to a known path with another method 405 with
// the methods it takes.
#include "ApiCall.h"
#include "newProxy/ApiReply.h"

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/verb.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::api {

using RouteHandler = std::function<boost::asio::awaitable<ApiReply>(const ApiCall&)>;
// nullopt lets the call through; a reply refuses it with that reply.
using RouteGate = std::function<std::optional<ApiReply>(const ApiCall&)>;

ApiReply pageNotFound();
ApiReply methodNotAllowed(std::string allowed);

class ApiRouter {
 public:
  void add(boost::beast::http::verb method, std::string path, RouteHandler handler);
  // Applies to every path that starts with prefix, matched or not.
  void guard(std::string prefix, RouteGate gate);

  // Throws whatever the handler throws; the server turns that into 500.
  boost::asio::awaitable<ApiReply> dispatch(const ApiCall& call) const;

 private:
  struct Route {
    boost::beast::http::verb method;
    std::string path;
    RouteHandler handler;
  };
  struct Gate {
    std::string prefix;
    RouteGate check;
  };
  const Route* find(boost::beast::http::verb method, std::string_view path) const;
  // The methods routes take on path, as an Allow value ("GET, POST"); empty when none.
  std::string methodsOf(std::string_view path) const;

  std::vector<Route> routes_;
  std::vector<Gate> gates_;
};

}  // namespace engine::api
