#pragma once
// Who may use the proxy ports: loopback and this machine's own addresses always; other
// machines only with LAN sharing on, and then only from the allow-list.
#include <boost/asio/ip/address.hpp>

#include <vector>

#include "newProxy/EngineSettings.h"

namespace engine {

class AccessRule {
 public:
  AccessRule(const EngineSettings& settings, std::vector<boost::asio::ip::address> ownAddresses);
  // Reads the machine's interface addresses (getifaddrs).
  static std::vector<boost::asio::ip::address> machineAddresses();

  bool allows(const boost::asio::ip::address& peer) const;

 private:
  bool lanSharing_;
  std::vector<AllowedNetwork> allowList_;
  std::vector<boost::asio::ip::address> own_;
};

}  // namespace engine
