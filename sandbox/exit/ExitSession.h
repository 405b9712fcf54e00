#pragma once
// One client connection of the exit: SOCKS5 greeting, RFC 1929 login checked against the
// accounts and their user-name forms, CONNECT, then the relay to the real target, or, for a
// CONNECT to one of the probe host names, the exit's own stand-in for that host.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "ExitAccounts.h"
#include "LoginLog.h"

namespace sandbox {

// How long an accepted login waits for its answer, as a slow upstream would make it (tests).
using LoginDelay = std::atomic<std::chrono::milliseconds::rep>;

boost::asio::awaitable<void> serveExitClient(boost::asio::ip::tcp::socket client, const ExitAccounts& accounts,
                                             LoginLog& log, const std::vector<std::string>& probeHosts,
                                             const LoginDelay& loginDelay);

}  // namespace sandbox
