#pragma once
// A binding made by an extraction endpoint, waiting to be handed to the application.
#include <string>
#include <vector>

namespace engine {

struct ForwardData {
  std::string Port;
  std::string BindIp;
  std::string Country;
  std::string City;
  std::string Isp;
  friend bool operator==(const ForwardData&, const ForwardData&) = default;
};

// Compact JSON array; members in the order port, bind_ip, country, city, Isp.
std::string forwardRecordsJson(const std::vector<ForwardData>& records);

}  // namespace engine
