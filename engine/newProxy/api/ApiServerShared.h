#pragma once
// What the acceptor and every connection of one ApiServer share.
#include "ApiConnections.h"
#include "ApiServer.h"
#include "CallTurns.h"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace engine::api {

struct ApiServer::Shared {
  std::shared_ptr<const ApiRouter> router;
  LineSink log;
  ApiServerLimits limits;
  ApplicationCall applicationCall;
  std::shared_ptr<ApiConnections> connections;
  std::shared_ptr<CallTurns> untrustedTurns;
};

// member: the connection's place among the open ones, taken at accept.
boost::asio::awaitable<void> serveApiConnection(boost::asio::ip::tcp::socket socket,
                                                std::shared_ptr<const ApiServer::Shared> shared,
                                                std::unique_ptr<ApiConnections::Member> member);

// Tells a caller whose connection must go before its call is served to come back soon (503,
// Retry-After: 1), when its socket takes those bytes at once, and closes the connection.
void sayUnavailable(boost::asio::ip::tcp::socket& socket);

// "2026/01/31 - 13:04:05 | 200 | 1.204ms | 127.0.0.1 | POST \"/api/get_server_status\""
std::string accessLine(unsigned status, std::chrono::steady_clock::duration took, const std::string& peer,
                       std::string_view method, std::string_view path);

}  // namespace engine::api
