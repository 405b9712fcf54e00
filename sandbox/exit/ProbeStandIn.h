#pragma once
// The exit's stand-in for the probe hosts: the engine's line checks connect through a line to
// a well-known host that a machine without internet cannot reach, so the exit answers
// CONNECTs to those names itself. A plain HTTP request gets a short page that names the line
// it came through, and so does one over TLS, with a certificate for the name issued by the
// stand-in's own authority; anything else (a bare connect) is read and dropped until the
// client closes. The same host also answers direct connections (the engine's detection
// requests that do not go through a line, when it is told to dial the stand-in).
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LoginLog.h"

namespace sandbox {

// True when host is one of the names, in any letter case.
bool isProbeHost(const std::string& host, const std::vector<std::string>& probeHosts);

// The probe host names the exit answers when run as a program: QUENBY_ENGINE_PROBE_HOST, the
// variable the engine reads, else the engine's default.
std::vector<std::string> probeHostsFromEnvironment();

// "line SN (City, Country), exit IP X" for the line of login; "this machine directly" without.
std::string lineDescription(const std::optional<ExitLogin>& login);
// The page a plain HTTP request to host gets through the line of login.
std::string probePage(const std::string& host, const std::optional<ExitLogin>& login);

// The TLS side of the probe hosts: the authority's certificate, which clients trust, and a
// server context with a certificate for every probe host name.
struct ProbeTls {
  std::string authorityPem;
  std::shared_ptr<boost::asio::ssl::context> server;
};
// nullopt with error set when no certificate could be made.
std::optional<ProbeTls> makeProbeTls(const std::vector<std::string>& probeHosts, std::string& error);

// Serves the client after its CONNECT to host was answered (login set), or as it connected
// directly (no login); pending holds what it sent past the CONNECT. tls null: TLS hellos are
// dropped like any other bytes.
boost::asio::awaitable<void> serveAsProbeHost(boost::asio::ip::tcp::socket client, std::string pending,
                                              std::string host, std::optional<ExitLogin> login,
                                              std::shared_ptr<boost::asio::ssl::context> tls);

}  // namespace sandbox
