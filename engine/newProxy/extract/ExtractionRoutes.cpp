/*
 * Connects the four GET routes of the extraction endpoints to their handlers and puts one gate
 * before the path "/v1/". Registering for an engine first builds the context that the handlers
 * share, then the access rule and the gate from this machine's addresses and the LAN sharing
 * setting. Each route holds its own reference to the context, so it lives as long as the routes
 * do.
 */
#include "newProxy/extract/ExtractionRoutes.h"

#include "Engine.h"
#include "newProxy/extract/ExtractionGate.h"

namespace engine::extract {

namespace http = boost::beast::http;

void addExtractionRoutes(api::ApiRouter& router, std::shared_ptr<const ServiceContext> context, api::RouteGate gate) {
  router.guard("/v1/", std::move(gate));
  router.add(http::verb::get, "/v1/ips", [context](const api::ApiCall& call) { return GetIpList(call, context); });
  router.add(http::verb::get, "/v1/today_random_ip",
             [context](const api::ApiCall& call) { return GetTodayRandomIp(call, context); });
  router.add(http::verb::get, "/v1/today_proxy_list",
             [context](const api::ApiCall& call) { return GetTodayProxyList(call, context); });
  router.add(http::verb::get, "/v1/today_custom_ip",
             [context](const api::ApiCall& call) { return GetTodayCustomIp(call, context); });
}

std::shared_ptr<const ServiceContext> serviceContextFor(Engine& engine) {
  // The listening callback keeps a reference to the engine, so the engine must outlive the
  // context.
  return std::make_shared<const ServiceContext>(ServiceContext{
      engine.state(),
      [&engine](int port) { return engine.ensureListening(port); },
      engine.settings().cipher.key,
      LineCheckSettings::fromEnvironment(),
      service::ServiceOptions::fromEnvironment(),
      engine.settings().maxForwardRecords,
  });
}

void registerExtractionRoutes(api::ApiRouter& router, Engine& engine) {
  auto context = serviceContextFor(engine);
  auto own = AccessRule::machineAddresses();
  auto access = std::make_shared<const AccessRule>(engine.settings(), own);
  // The access rule has been built from own by now, so the list can be moved into the gate.
  addExtractionRoutes(router, std::move(context),
                      extractionGate(std::move(access), std::move(own), engine.settings().lanSharing));
}

}  // namespace engine::extract
