#include "newProxy/HttpToSocks5.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "newProxy/HandleHttpProxy.h"
#include "newProxy/Log.h"
#include "newProxy/SpawnLogged.h"

namespace engine {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Every interface, IPv6 and IPv4 on one socket where the system allows it.
tcp::acceptor openAcceptor(asio::io_context& context, int port, boost::system::error_code& ec) {
  tcp::acceptor acceptor(context);
  const auto portNumber = static_cast<unsigned short>(port);
  acceptor.open(tcp::v6(), ec);
  if (!ec) {
    acceptor.set_option(asio::ip::v6_only(false), ec);
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(tcp::endpoint(tcp::v6(), portNumber), ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) return acceptor;
    if (ec == asio::error::address_in_use) return acceptor;
    boost::system::error_code ignored;
    acceptor.close(ignored);
  }
  acceptor.open(tcp::v4(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(tcp::endpoint(tcp::v4(), portNumber), ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  return acceptor;
}

void admit(tcp::socket socket, int port, ProxyContext& context) {
  boost::system::error_code ec;
  const auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  if (!context.access.allows(peer.address())) {
    logLine("refused " + peer.address().to_string() + " on port " + std::to_string(port) +
            ": not this machine and LAN sharing is off or the address is not allowed");
    return;
  }
  auto slot = context.connections.tryAcquire();
  if (!slot) return;
  const auto executor = socket.get_executor();
  spawnLogged(executor, handleHTTPProxy(std::move(socket), port, context, std::move(*slot)), "handleHTTPProxy");
}

asio::awaitable<void> acceptLoop(tcp::acceptor acceptor, int port, ProxyContext& context) {
  for (;;) {
    auto& target = context.pool.next();
    auto [ec, socket] = co_await acceptor.async_accept(target, asio::as_tuple(asio::use_awaitable));
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
    if (ec) {
      // Out of descriptors and similar faults repeat at once; a short pause keeps the loop
      // from spinning while connections end.
      asio::steady_timer pause(acceptor.get_executor(), std::chrono::milliseconds(20));
      co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
      continue;
    }
    logLine("listen.Accept");
    admit(std::move(socket), port, context);
  }
}

}  // namespace

std::string ProxyListeners::ensureListening(int port) {
  std::string error;
  {
    std::lock_guard lock(mu_);
    if (claimed_.count(port) != 0) return {};
    error = HttpToSocks5(port);
    if (error.empty()) claimed_.insert(port);
  }
  if (!error.empty()) context_.state.removeSession(port);
  return error;
}

std::string ProxyListeners::HttpToSocks5(int port) {
  const std::string address = ":" + std::to_string(port);
  logLine("net.Listen: " + address);
  boost::system::error_code ec;
  auto& context = context_.pool.next();
  tcp::acceptor acceptor(context);
  if (port < 1 || port > 65535) ec = asio::error::invalid_argument;
  else acceptor = openAcceptor(context, port, ec);
  if (ec) {
    logLine("listen err =  " + ec.message());
    return ec.message();
  }
  context_.state.listeningPorts.insert(port);
  spawnLogged(context.get_executor(), acceptLoop(std::move(acceptor), port, context_), "HttpToSocks5");
  return {};
}

}  // namespace engine
