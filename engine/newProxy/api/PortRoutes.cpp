#include "BindingForm.h"
#include "BindingRoutes.h"

#include "newProxy/EngineState.h"
#include "newProxy/JsonReturn.h"

namespace engine::api {

namespace http = boost::beast::http;

namespace {

// The form's port, acted on; a port that is no local port is refused.
template <class Action>
ApiReply onFormPort(const ApiCall& call, Action act) {
  const auto port = localPort(call.postForm().get("port", "0"));
  if (!port) return JsonReturn(-1, "Port ERROR");
  act(*port);
  return JsonReturn(0, "OK");
}

boost::asio::awaitable<ApiReply> ready(ApiReply reply) { co_return reply; }

}  // namespace

ApiReply DelPortSession(const ApiCall& call, const BindingContext& context) {
  // The listener stays open; the port now refuses new connections as unbound, and a binding
  // of it whose line is still being checked ends without storing.
  return onFormPort(call, [&](int port) { context.state.freeSession(port); });
}

ApiReply StopPortCheck(const ApiCall& call, const BindingContext& context) {
  // Only a check already under way ends: a binding whose check starts later is not stopped,
  // and with "check_id" only the check its binding named so. A port outside the range has no
  // check to stop.
  const auto form = call.postForm();
  const auto port = localPort(form.get("port", "0"));
  const auto range = context.state.portRange();
  if (!port || !range || !range->contains(*port)) return JsonReturn(-1, "Port ERROR");
  context.state.stopChecks(*port, form.get("check_id"));
  return JsonReturn(0, "OK");
}

ApiReply FreedProxyPort(const BindingContext& context) {
  context.state.emptyAllSessions();
  return JsonReturn(0, "OK");
}

ApiReply GetServerStatus() { return JsonReturn(0, "Started successfully"); }

// The handlers are plain functions returning the route's coroutine: a coroutine lambda would
// refer to its closure, which the route table may move.
void addBindingRoutes(ApiRouter& router, std::shared_ptr<const BindingContext> context) {
  router.add(http::verb::post, "/api/get_server_status", [](const ApiCall&) { return ready(GetServerStatus()); });
  router.add(http::verb::post, "/api/set_port_session",
             [context](const ApiCall& call) { return SetPortSession(call, *context); });
  router.add(http::verb::post, "/api/set_static_port",
             [context](const ApiCall& call) { return SetStaticPort(call, *context); });
  router.add(http::verb::post, "/api/del_port_session",
             [context](const ApiCall& call) { return ready(DelPortSession(call, *context)); });
  router.add(http::verb::post, "/api/stop_port_check",
             [context](const ApiCall& call) { return ready(StopPortCheck(call, *context)); });
  router.add(http::verb::post, "/api/freed_proxy_port",
             [context](const ApiCall&) { return ready(FreedProxyPort(*context)); });
}

}  // namespace engine::api
