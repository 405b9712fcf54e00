#pragma once
// The engine's local HTTP API as the engine starts it: the route table with the binding
// routes behind the local-caller gate, served on the API port where the engine's ports listen.
#include "ApiRouter.h"
#include "ApiServer.h"

#include <memory>
#include <string>

namespace engine {
class CallerAdmission;
class Engine;
class IoPool;
class ListenAddresses;
}  // namespace engine

namespace engine::api {

class EngineApi {
 public:
  // token: the run's API token that callers of /api/* must present; admission: who is served
  // at all, decided at accept.
  EngineApi(Engine& engine, IoPool& pool, std::string token, CallerAdmission& admission);

  // More routes (and their gates) join here before listen().
  ApiRouter& router() { return *router_; }
  // Empty on success, else the reason the port cannot be served on one of the addresses.
  std::string listen(int port, const ListenAddresses& addresses);

 private:
  std::shared_ptr<ApiRouter> router_;
  ApiServer server_;
};

}  // namespace engine::api
