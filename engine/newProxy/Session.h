#pragma once
// What one local port is bound to. The empty Session (no Sn) means the port is known and
// nothing is bound to it.
#include <string>

#include "struct/UpstreamUserName.h"

namespace engine {

inline constexpr const char* kStaticSn = "static";
inline constexpr const char* kIspIpTime = "21600";
inline constexpr const char* kStaticIpTime = "86400";

struct Session {
  std::string Sn;
  std::string Server;
  std::string Country;
  std::string City;
  std::string SessionId;
  std::string IpTime;
  std::string ForwardIp;
  int ForwardPort = 0;
  std::string Deduction;
  std::string Ip;

  bool isBound() const { return !Sn.empty(); }
  bool hasUpstream() const { return !ForwardIp.empty() && ForwardPort != 0; }
  sps::UpstreamFields upstreamFields() const {
    return {Sn, Server, Country, City, SessionId, IpTime, Ip, Deduction};
  }
  friend bool operator==(const Session&, const Session&) = default;
};

}  // namespace engine
