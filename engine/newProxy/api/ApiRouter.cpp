/*
 * Answers a call in two steps: the gates whose prefix fits the path run first, in the order they
 * were added, and the first refusal ends the call; then the route is looked up by method and exact
 * path. The tables have no lock, so add and guard belong before the first dispatch.
 */
#include "ApiRouter.h"

#include <algorithm>

namespace engine::api {

ApiReply pageNotFound() { return ApiReply{404, "text/plain", "404 page not found"}; }

ApiReply methodNotAllowed(std::string allowed) {
  return ApiReply{405, "text/plain", "405 method not allowed", {{"Allow", std::move(allowed)}}};
}

void ApiRouter::add(boost::beast::http::verb method, std::string path, RouteHandler handler) {
  routes_.push_back({method, std::move(path), std::move(handler)});
}

void ApiRouter::guard(std::string prefix, RouteGate gate) { gates_.push_back({std::move(prefix), std::move(gate)}); }

const ApiRouter::Route* ApiRouter::find(boost::beast::http::verb method, std::string_view path) const {
  // Of two routes with the same method and path the one added first wins. The result points into
  // routes_, so a later add may invalidate it.
  auto it = std::find_if(routes_.begin(), routes_.end(),
                         [&](const Route& route) { return route.method == method && route.path == path; });
  return it == routes_.end() ? nullptr : &*it;
}

std::string ApiRouter::methodsOf(std::string_view path) const {
  std::string allowed;
  for (const auto& route : routes_) {
    if (route.path != path) continue;
    if (!allowed.empty()) allowed += ", ";
    allowed += boost::beast::http::to_string(route.method);
  }
  return allowed;
}

boost::asio::awaitable<ApiReply> ApiRouter::dispatch(const ApiCall& call) const {
  const auto path = call.path();
  for (const auto& gate : gates_) {
    // A plain text prefix: "/api/" covers "/api/x" but not "/api".
    if (!path.starts_with(gate.prefix)) continue;
    if (auto refusal = gate.check(call)) co_return std::move(*refusal);
  }
  const Route* route = find(call.request.method(), path);
  if (!route) {
    std::string allowed = methodsOf(path);
    if (allowed.empty()) co_return pageNotFound();
    co_return methodNotAllowed(std::move(allowed));
  }
  co_return co_await route->handler(call);
}

}  // namespace engine::api
