#pragma once
// The stand-in for the service's upstream SOCKS5 servers: a loopback SOCKS5 server with
// RFC 1929 login that accepts the accounts' user-name forms and the direct-connection
// credentials of taken static IPs, records each login and relays to the real target. The
// probe hosts it answers itself (over HTTP, and over TLS with a certificate of its own
// authority) it also answers on a second loopback port without a line, as the machine's
// direct requests to them would be. It owns its threads (one io_context each); the destructor
// stops it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ExitAccounts.h"
#include "LoginLog.h"

namespace sandbox {

struct ExitOptions {
  std::string host = "127.0.0.1";  // loopback only
  std::uint16_t port = 0;          // 0: the system picks
  std::vector<ExitAccount> accounts;
  std::filesystem::path recordFile;  // when set, each login is appended as a JSON line
  // Host names whose CONNECTs the exit answers itself instead of dialling (the line checks'
  // probe host, unreachable without internet). Empty: every target is dialled.
  std::vector<std::string> probeHosts;
  // Who holds which static IP; empty: static user names are accepted for any IP.
  StaticIpHolder staticIpHolder;
  // The taken static IPs by their direct-connection user names; empty: none is accepted.
  DirectConnectionFinder directConnections;
  unsigned threads = 2;
  // Benchmarks: every CONNECT is answered by the exit itself instead of a dialled target (a
  // discard service for port 9, an echo for any other port), so a chain in front of it
  // measures its own hop alone.
  bool fast = false;
};

class ExitServer {
 public:
  struct StartResult {
    std::unique_ptr<ExitServer> server;  // null on failure
    std::string error;
  };
  static StartResult start(ExitOptions options);

  ~ExitServer();
  ExitServer(const ExitServer&) = delete;
  ExitServer& operator=(const ExitServer&) = delete;

  std::uint16_t port() const;
  std::string address() const;  // "127.0.0.1:PORT"
  // "127.0.0.1:PORT" where the probe hosts answer direct connections.
  std::string directAddress() const;
  // The authority that signed the probe hosts' certificate, as PEM ("" for a fast exit or one
  // without probe hosts).
  std::string probeAuthorityPem() const;
  LoginLog& log();
  // Every later accepted login is answered this much later, as by a slow upstream (tests).
  void delayLogins(std::chrono::milliseconds delay);
  // From now on every login for a line of one of these exit IPs is refused, checks and relays
  // alike, as for lines that went offline (tests); an empty list refuses none again.
  void refuseIps(std::vector<std::string> ips);

 private:
  struct Impl;
  explicit ExitServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sandbox
