#pragma once
// The service's replies as the engine reads them: keys matched without regard to case, keys it
// does not expect ignored, and a body that is not JSON (or a member of another type) leaves the
// fields at zero or empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::service {

struct UserIpData {
  std::int64_t ip_num = 0;
  std::int64_t balance = 0;
};

// The reply of "/api/socks_ip".
struct UserIpRes {
  std::int64_t code = 0;
  std::string msg;
  UserIpData data;
};

// One proxy line; ip, sn, server and forward are brindle texts.
struct IpInfo {
  std::string ip;
  std::string country;
  std::string city;
  std::string isp;
  std::string sn;
  std::string server;
  std::string postal;
  std::string state;
  std::string forward;
  std::string online;

  bool isOffline() const { return online == "0"; }
};

// The reply of "/api/v2/get_line_list" and "/api/get_tl".
struct IpListRes {
  std::int64_t code = 0;
  std::string msg;
  std::vector<IpInfo> data;
};

UserIpRes readUserIpRes(std::string_view body);
IpListRes readIpListRes(std::string_view body);

}  // namespace engine::service
