#pragma once
// The exit's stand-in for the probe host: the engine's line checks connect through a line to
// a well-known host that a machine without internet cannot reach, so the exit answers CONNECTs
// to that name itself. A plain HTTP request gets a short page that names the line it came
// through; anything else (a TLS hello, a bare connect) is read and dropped until the client
// closes.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <string>
#include <vector>

#include "LoginLog.h"

namespace sandbox {

// True when host is one of the names, in any letter case.
bool isProbeHost(const std::string& host, const std::vector<std::string>& probeHosts);

// The probe host names the exit answers when run as a program: QUENBY_ENGINE_PROBE_HOST, the
// variable the engine reads, else the engine's default.
std::vector<std::string> probeHostsFromEnvironment();

// The page a plain HTTP request to host gets through the line of login.
std::string probePage(const std::string& host, const ExitLogin& login);

// Serves the client after its CONNECT to host was answered; pending holds what it sent past
// the CONNECT.
boost::asio::awaitable<void> serveAsProbeHost(boost::asio::ip::tcp::socket client, std::string pending,
                                              std::string host, ExitLogin login);

}  // namespace sandbox
