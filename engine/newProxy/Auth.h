#pragma once
// The upstream a line check dials through.
#include <string>

namespace engine {

struct Auth {
  std::string User;
  std::string Password;
  std::string ProxyServer;  // "ip:port" of the line's upstream SOCKS5 server

  void SetProxyServer(const std::string& ip, int port) { ProxyServer = ip + ":" + std::to_string(port); }
};

}  // namespace engine
