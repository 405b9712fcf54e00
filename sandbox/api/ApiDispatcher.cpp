#include "ApiDispatcher.h"

#include <utility>

#include "PcRoutes.h"

namespace sandbox {
namespace {

// A path the stand-in does not serve: 404, still in the envelope so that clients that only
// read the body see a failure code, with the path named so that the toast and the log tell
// which call the stand-in lacks.
ApiReply notFound(const std::string& path) {
  ApiReply reply = failure(404, "Not Found: " + path);
  reply.status = 404;
  return reply;
}

ApiReply scriptedReply(const ScriptedReply& script) {
  ApiReply reply;
  if (script.body) {
    reply.contentType = "text/html; charset=utf-8";
    reply.body = *script.body;
  } else {
    reply = envelope(script.code.value_or(0), script.msg, script.data);
  }
  reply.status = script.status.value_or(200);
  return reply;
}

}  // namespace

ApiDispatcher::ApiDispatcher(SandboxData& data, RequestRecorder& recorder, ReplyScripts& scripts)
    : recorder_(recorder),
      scripts_(scripts),
      resourceRoutes_(data),
      controlRoutes_(data, recorder, scripts),
      clientRoutes_(data),
      staticRoutes_(data, [this](const std::string& session) { return clientRoutes_.userOfSession(session); }) {}

PlannedAnswer ApiDispatcher::plan(const SandboxRecord& request) {
  if (ControlRoutes::isControlPath(request.path)) return {PlannedAnswer::Kind::reply, {}, controlRoutes_.handle(request)};
  recorder_.append(request);
  return scriptedAnswer(scripts_.take(request.path), [&] { return routeReply(request); }, scriptedReply);
}

ApiReply ApiDispatcher::routeReply(const SandboxRecord& request) const {
  std::optional<ApiReply> reply =
      request.server == ApiServer::resource ? resourceRoutes_.handle(request) : handlePcRoute(request);
  if (!reply) reply = staticRoutes_.handle(request);
  if (!reply) reply = clientRoutes_.handle(request);
  if (!reply) return notFound(request.path);
  return std::move(*reply);
}

}  // namespace sandbox
