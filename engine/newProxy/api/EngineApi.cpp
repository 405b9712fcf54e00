/*
 * Builds the local API's router and the server that answers with it. A caller gate guards the
 * "/api/" paths, and a second gate made from the same token tells the server which calls are the
 * application's. The routes keep references to the engine, so it has to outlive them.
 */
#include "EngineApi.h"

#include "BindingRoutes.h"
#include "LocalCallerGate.h"

#include "Engine.h"
#include "newProxy/extract/ExtractionRoutes.h"
#include "newProxy/ListenAddresses.h"
#include "newProxy/Log.h"

namespace engine::api {

namespace {

std::shared_ptr<ApiRouter> bindingRouter(Engine& engine, std::string token) {
  auto router = std::make_shared<ApiRouter>();
  router->guard("/api/", localCallerGate(std::move(token)));
  auto context = std::make_shared<const BindingContext>(BindingContext{
      engine.state(),
      [&engine](int port) { return engine.ensureListening(port); },
      engine.settings().cipher.key,
      LineCheckSettings::fromEnvironment(),
  });
  addBindingRoutes(*router, std::move(context));
  extract::registerExtractionRoutes(*router, engine);
  return router;
}

// The application's calls are those the binding routes' gate lets through.
ApplicationCall applicationCallOf(const std::string& token) {
  // A gate returns a reply only to refuse, so an empty result marks the application's call.
  return [gate = localCallerGate(token)](const ApiCall& call) { return !gate(call).has_value(); };
}

// Every connection admitted may wait for its turn: a script's workers are all answered, in
// the order they asked.
ApiServerLimits limitsFor(const EngineSettings& settings) {
  ApiServerLimits limits;
  limits.untrustedQueued = settings.maxApiConnections;
  return limits;
}

}  // namespace

// The token is copied into the router, not moved, because applicationCallOf still needs it.
EngineApi::EngineApi(Engine& engine, IoPool& pool, std::string token, CallerAdmission& admission)
    : router_(bindingRouter(engine, token)),
      server_([&pool] { return pool.next().get_executor(); }, router_, [](std::string_view line) { logLine(line); },
              limitsFor(engine.settings()), &admission, applicationCallOf(token)) {}

std::string EngineApi::listen(int port, const ListenAddresses& addresses) {
  // Checked before the cast, which would otherwise wrap 65537 to port 1.
  if (port < 1 || port > 65535) return "not a port number";
  return server_.listen(addresses.addresses(), static_cast<std::uint16_t>(port));
}

}  // namespace engine::api
