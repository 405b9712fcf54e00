#pragma once
// The six binding routes of the local API: bind a line or a static IP to a local port, stop
// the line check under way on a port, free one port or all of them, and tell that the engine
// runs.
#include "ApiRouter.h"

#include "newProxy/client/LineCheck.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class EngineState;
}

namespace engine::api {

struct BindingContext {
  EngineState& state;
  // Opens the port's listener or finds it; empty when it listens, else the reason.
  std::function<std::string(int)> ensureListening;
  std::string cipherKey;
  LineCheckSettings checks;
};

void addBindingRoutes(ApiRouter& router, std::shared_ptr<const BindingContext> context);

boost::asio::awaitable<ApiReply> SetPortSession(const ApiCall& call, const BindingContext& context);
boost::asio::awaitable<ApiReply> SetStaticPort(const ApiCall& call, const BindingContext& context);
ApiReply DelPortSession(const ApiCall& call, const BindingContext& context);
ApiReply StopPortCheck(const ApiCall& call, const BindingContext& context);
ApiReply FreedProxyPort(const BindingContext& context);
ApiReply GetServerStatus();

}  // namespace engine::api
