#pragma once
// One client connection of a local proxy port: classify it from its first bytes, speak
// SOCKS5 or HTTP proxy, find what the port is bound to, dial through the upstream and relay.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "newProxy/BufferedConn.h"
#include "newProxy/CallerAdmission.h"
#include "newProxy/ProxyContext.h"

namespace engine {

// ticket: the connection's admission, held for its life; occupancy: its place on its context,
// held until the client is done.
boost::asio::awaitable<void> handleHTTPProxy(boost::asio::ip::tcp::socket socket, int port, ProxyContext& context,
                                             CallerAdmission::Ticket ticket, IoPool::Occupancy occupancy);

// The upstream is dialled only once the client's request has named a target: a connection that
// carries nothing (a port probe, a refused protocol, a browser's pre-connection) costs the
// upstream nothing.
boost::asio::awaitable<void> handleSocks5(BufferedConn& conn, int port, ProxyContext& context);
boost::asio::awaitable<void> handleHttp(BufferedConn& conn, int port, ProxyContext& context);

}  // namespace engine
