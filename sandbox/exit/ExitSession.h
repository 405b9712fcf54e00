#pragma once
// One client connection of the exit: SOCKS5 greeting, RFC 1929 login checked against the
// accounts and their user-name forms, CONNECT, then the relay to the real target, or, for a
// CONNECT to one of the probe host names, the exit's own stand-in for that host (over TLS with
// probeTls). fast: every CONNECT is answered by the exit itself (ExitOptions::fast).
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ExitAccounts.h"
#include "LoginLog.h"

namespace sandbox {

// What tests make the exit do, changed while it serves: answer accepted logins late, as a
// slow upstream does, and refuse every login for the lines of chosen exit IPs, as for lines
// that went offline.
class ExitScript {
 public:
  void delayLogins(std::chrono::milliseconds delay) { loginDelay_ = delay.count(); }
  std::chrono::milliseconds loginDelay() const { return std::chrono::milliseconds(loginDelay_.load()); }
  void refuseIps(std::vector<std::string> ips);
  // The user name's "Ip" field is one of the refused IPs.
  bool refuses(const ExitUserName& name) const;

 private:
  std::atomic<std::chrono::milliseconds::rep> loginDelay_{0};
  mutable std::mutex mutex_;
  std::set<std::string> refusedIps_;
};

boost::asio::awaitable<void> serveExitClient(boost::asio::ip::tcp::socket client, const ExitAccounts& accounts,
                                             LoginLog& log, const std::vector<std::string>& probeHosts,
                                             std::shared_ptr<boost::asio::ssl::context> probeTls,
                                             const ExitScript& script, bool fast = false);

}  // namespace sandbox
