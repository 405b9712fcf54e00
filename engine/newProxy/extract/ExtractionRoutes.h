#pragma once
// The extraction endpoints that users' scripts call with GET: draw lines or today's IPs, bind
// them to consecutive local ports and answer the addresses to use. Each has its own gate (see
// ExtractionGate.h); a refused call spends nothing.
#include <boost/asio/awaitable.hpp>

#include <memory>

#include "newProxy/api/ApiRouter.h"
#include "newProxy/service/ServiceContext.h"

namespace engine {
class Engine;
}

namespace engine::extract {

using service::ServiceContext;

boost::asio::awaitable<ApiReply> GetIpList(const api::ApiCall& call, std::shared_ptr<const ServiceContext> context);
boost::asio::awaitable<ApiReply> GetTodayRandomIp(const api::ApiCall& call,
                                                  std::shared_ptr<const ServiceContext> context);
boost::asio::awaitable<ApiReply> GetTodayProxyList(const api::ApiCall& call,
                                                   std::shared_ptr<const ServiceContext> context);
boost::asio::awaitable<ApiReply> GetTodayCustomIp(const api::ApiCall& call,
                                                  std::shared_ptr<const ServiceContext> context);

// The four routes under "/v1/" behind gate.
void addExtractionRoutes(api::ApiRouter& router, std::shared_ptr<const ServiceContext> context, api::RouteGate gate);
// What the engine's service calls work with: its state, listeners, cipher key and settings.
std::shared_ptr<const ServiceContext> serviceContextFor(Engine& engine);
// As the engine starts them: its state, listeners, cipher key and settings, and the gate for
// this machine's callers.
void registerExtractionRoutes(api::ApiRouter& router, Engine& engine);

}  // namespace engine::extract
