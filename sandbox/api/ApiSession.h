#pragma once
// Serves one accepted connection of a stand-in server: HTTP/1.1 requests with keep-alive
// until the peer closes, a read times out or a script closes the connection.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "RequestPlanner.h"
#include "SandboxRecord.h"

namespace sandbox {

boost::asio::awaitable<void> servePlain(boost::asio::ip::tcp::socket socket, ApiServer server,
                                        RequestPlanner& planner);
boost::asio::awaitable<void> serveTls(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls,
                                      ApiServer server, RequestPlanner& planner);

}  // namespace sandbox
