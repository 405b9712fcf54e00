#pragma once
// Putting a line drawn by an extraction endpoint on a local port. The binding serves clients
// from the moment it is stored; the application hears of it through forwardRecords, at once for
// an IP of today's list and only after its check for a fresh line (Deduct).
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>

#include "newProxy/Session.h"
#include "newProxy/service/ServiceContext.h"

namespace engine::service {

struct AutoIpLine {
  int port = 0;
  std::string sn;       // deciphered
  std::string server;   // deciphered
  std::string country;  // without blanks
  std::string city;     // without blanks
  std::string forward;  // brindle text of "host:port"
  std::string ipTime;
  std::string ip;  // the exit IP, plain
  std::string isp;
  bool today = false;
};

struct ForwardAddress {
  std::string host;
  int port = 0;
};

// The deciphered forward "host:port"; nullopt without a host or a port of 1..65535.
std::optional<ForwardAddress> splitForwardAddress(const std::string& deciphered);

// True once the port is bound; false (nothing changed) when the forward address is unusable
// or the port cannot be listened on. Returns 100 ms after the binding, which spaces the
// bindings of one request and their background checks.
boost::asio::awaitable<bool> PortAutoIp(std::shared_ptr<const ServiceContext> context, AutoIpLine line);

// Checks the line through its upstream; on success records the binding for the application
// and reports it to the today list. A line that fails its check is taken off the port.
boost::asio::awaitable<void> Deduct(std::shared_ptr<const ServiceContext> context, int port, std::string isp,
                                    Session session);

}  // namespace engine::service
