#pragma once
// The user name presented to the service's upstream SOCKS5 servers: fields joined by "-",
// none escaped or trimmed, an empty field keeping its separators.
#include <string>

namespace engine::sps {

struct UpstreamFields {
  std::string Sn, Server, Country, City, SessionId, IpTime, Ip, Deduction;
};

// Relay forms: "static" in Sn (exactly) gives the static form, anything else the ISP form.
//   ISP:    user-Country-City-Sn-Server-SessionId-IpTime-Ip-Deduction
//   static: user-static-Country-SessionId-IpTime-Ip-Deduction
// check = true puts "AUTH" in place of Deduction (the line-check forms).
std::string UpstreamUserName(const std::string& username, const UpstreamFields& fields, bool check = false);

}  // namespace engine::sps
