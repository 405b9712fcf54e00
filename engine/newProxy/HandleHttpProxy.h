#pragma once
// One client connection of a local proxy port: classify it from its first bytes, speak
// SOCKS5 or HTTP proxy, find what the port is bound to, dial through the upstream and relay.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>

#include "newProxy/BufferedConn.h"
#include "newProxy/CallerAdmission.h"
#include "newProxy/EarlyUpstream.h"
#include "newProxy/ProxyContext.h"

namespace engine {

boost::asio::awaitable<void> handleHTTPProxy(boost::asio::ip::tcp::socket socket, int port, ProxyContext& context,
                                             CallerAdmission::Ticket ticket);

// early: the port's upstream, dialled at accept (null when the port was not bound then); the
// first request goes through it when the port is still bound to the same upstream.
boost::asio::awaitable<void> handleSocks5(BufferedConn& conn, int port, ProxyContext& context,
                                          std::unique_ptr<EarlyUpstream>& early);
boost::asio::awaitable<void> handleHttp(BufferedConn& conn, int port, ProxyContext& context,
                                        std::unique_ptr<EarlyUpstream>& early);

}  // namespace engine
