#pragma once
// One client connection of a local proxy port: classify it from its first bytes, speak
// SOCKS5 or HTTP proxy, find what the port is bound to, dial through the upstream and relay.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "newProxy/BufferedConn.h"
#include "newProxy/CallerAdmission.h"
#include "newProxy/ProxyContext.h"

namespace engine {

boost::asio::awaitable<void> handleHTTPProxy(boost::asio::ip::tcp::socket socket, int port, ProxyContext& context,
                                             CallerAdmission::Ticket ticket);

boost::asio::awaitable<void> handleSocks5(BufferedConn& conn, int port, ProxyContext& context);
boost::asio::awaitable<void> handleHttp(BufferedConn& conn, int port, ProxyContext& context);

}  // namespace engine
