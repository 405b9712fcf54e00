/*
 * Decides which addresses the ports listen on and opens listening sockets. forLanSharing tries
 * IPv6 with a real socket and keeps the error text; that text, empty when IPv6 works, then settles
 * both the address list and the summary.
 */
#include "newProxy/ListenAddresses.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/v6_only.hpp>

namespace engine {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Why a socket cannot listen on the address here (on a free port), empty when it can.
std::string whyNotListening(const asio::ip::address& address) {
  // Port 0 lets the system pick a free port, and the acceptor closes on return, so the trial
  // leaves nothing bound.
  asio::io_context io;
  tcp::acceptor acceptor(io);
  const auto ec = openListener(acceptor, tcp::endpoint(address, 0));
  return ec ? ec.message() : std::string();
}

}  // namespace

ListenAddresses ListenAddresses::forLanSharing(bool lanSharing) {
  ListenAddresses listen;
  listen.everyInterface_ = lanSharing;
  const asio::ip::address v4 = lanSharing ? asio::ip::address(asio::ip::address_v4::any())
                                          : asio::ip::address(asio::ip::address_v4::loopback());
  const asio::ip::address v6 = lanSharing ? asio::ip::address(asio::ip::address_v6::any())
                                          : asio::ip::address(asio::ip::address_v6::loopback());
  listen.withoutIpv6_ = whyNotListening(v6);
  const bool ipv6 = listen.withoutIpv6_.empty();
  // One [::] socket takes IPv4 callers as well, but ::1 does not, so loopback needs a socket for
  // each family.
  if (lanSharing) {
    listen.addresses_ = {ipv6 ? v6 : v4};
  } else {
    listen.addresses_ = {v4};
    if (ipv6) listen.addresses_.push_back(v6);
  }
  return listen;
}

std::string ListenAddresses::endpointsText(std::uint16_t port, const char* separator) const {
  std::string text;
  for (const auto& address : addresses_) {
    if (!text.empty()) text += separator;
    text += endpointText(tcp::endpoint(address, port));
  }
  return text;
}

std::string ListenAddresses::summary() const {
  const bool ipv6 = withoutIpv6_.empty();
  if (everyInterface_) {
    if (ipv6) return "listening on every interface, IPv6 and IPv4 (LAN sharing on)";
    return "listening on every interface, IPv4 alone: IPv6 cannot listen (" + withoutIpv6_ + ") (LAN sharing on)";
  }
  if (ipv6) return "listening on loopback only, 127.0.0.1 and ::1 (LAN sharing off)";
  return "listening on loopback only, 127.0.0.1 alone: ::1 cannot listen (" + withoutIpv6_ + ") (LAN sharing off)";
}

std::string endpointText(const tcp::endpoint& endpoint) {
  const std::string port = std::to_string(endpoint.port());
  // Brackets keep the address's colons apart from the port's: [::1]:30000.
  if (endpoint.address().is_v6()) return "[" + endpoint.address().to_string() + "]:" + port;
  return endpoint.address().to_string() + ":" + port;
}

// Each step runs only while ec is clear, so the first failure is the one returned.
boost::system::error_code openListener(tcp::acceptor& acceptor, const tcp::endpoint& endpoint,
                                       const BeforeBind& beforeBind) {
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  // Lets a restarted engine bind while old connections on the port are still in TIME_WAIT.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec && endpoint.address().is_v6()) {
    // Has to be set before bind. [::] gets false, whatever the system's default, and ::1 gets
    // true.
    acceptor.set_option(asio::ip::v6_only(!endpoint.address().is_unspecified()), ec);
  }
  if (!ec && beforeBind) beforeBind(acceptor, ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    // A code of its own, so closing cannot overwrite the reason being returned.
    boost::system::error_code ignored;
    acceptor.close(ignored);
  }
  return ec;
}

}  // namespace engine
