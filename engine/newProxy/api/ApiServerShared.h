#pragma once
// What the acceptor and every connection of one ApiServer share.
#include "AccessLog.h"
#include "ApiConnections.h"
#include "ApiServer.h"
#include "CallTurns.h"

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
};

// member: the connection's place among the open ones, taken at accept.
boost::asio::awaitable<void> serveApiConnection(boost::asio::ip::tcp::socket socket,
                                                std::shared_ptr<const ApiServer::Shared> shared,
                                                std::unique_ptr<ApiConnections::Member> member);

// Tells a caller whose connection must go before its call is served to come back soon (503,
// Retry-After: 1), when its socket takes those bytes at once, and closes the connection.
void sayUnavailable(boost::asio::ip::tcp::socket& socket);

}  // namespace engine::api
