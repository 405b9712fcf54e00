#pragma once
// What the acceptor and every connection of one ApiServer share.
#include "AccessLog.h"
#include "ApiConnections.h"
#include "ApiServer.h"
#include "CallTurns.h"
#include "UnavailableClose.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace engine::api {

struct ApiServer::Shared {
  std::shared_ptr<const ApiRouter> router;
  LineSink log;  // faults of the server itself
  ApiServerLimits limits;
  ApplicationCall applicationCall;
  std::shared_ptr<ApiConnections> connections;
  std::shared_ptr<CallTurns> untrustedTurns;
  std::shared_ptr<AccessLog> access;
  std::shared_ptr<UnavailableClose> unavailableClose;
};

// member: the connection's place among the open ones, taken at accept.
boost::asio::awaitable<void> serveApiConnection(boost::asio::ip::tcp::socket socket,
                                                std::shared_ptr<const ApiServer::Shared> shared,
                                                std::unique_ptr<ApiConnections::Member> member);

}  // namespace engine::api
