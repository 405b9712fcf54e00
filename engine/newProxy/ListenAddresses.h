#pragma once
// Where the engine's ports listen, the proxy ports and the local API alike. With LAN sharing off
// that is loopback alone, 127.0.0.1 and ::1, so another machine finds nothing to connect to;
// with it on, every interface, and who may call is decided after accept (AccessRule). Decided
// once, when the engine starts.
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ListenAddresses {
 public:
  // Looks whether this machine has the IPv6 address it needs (::1, or [::] for every
  // interface); without it the ports listen on IPv4 alone.
  static ListenAddresses forLanSharing(bool lanSharing);

  // One listening socket per address on each port; [::] takes IPv4 callers too.
  const std::vector<boost::asio::ip::address>& addresses() const { return addresses_; }
  // The endpoints one port listens on, as "127.0.0.1:30000 [::1]:30000" or "[::]:30000".
  std::string endpointsText(std::uint16_t port, const char* separator = " ") const;
  // One log line: where the ports listen, and why IPv6 is left out when it is.
  std::string summary() const;

 private:
  std::vector<boost::asio::ip::address> addresses_;
  bool everyInterface_ = false;
  std::string withoutIpv6_;  // why IPv6 cannot listen here; empty when it can
};

std::string endpointText(const boost::asio::ip::tcp::endpoint& endpoint);

using BeforeBind = std::function<void(boost::asio::ip::tcp::acceptor&, boost::system::error_code&)>;

// Opens the acceptor, binds it to the endpoint and listens ([::] also for IPv4 callers).
// beforeBind sets further options; it leaves ec set when one fails.
boost::system::error_code openListener(boost::asio::ip::tcp::acceptor& acceptor,
                                       const boost::asio::ip::tcp::endpoint& endpoint,
                                       const BeforeBind& beforeBind = {});

}  // namespace engine
