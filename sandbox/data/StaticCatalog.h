#pragma once
// The service's static IPs: a fixed set of exclusive long-term IPs per country and ISP type,
// from a block the ISP line catalogue leaves unused, so every run serves the same IPs in the
// same order.
#include <string>
#include <vector>

namespace sandbox {

struct StaticCountry {
  std::string code;  // "US"
  std::string name;  // "United States", the text the static pages choose and send
};

struct StaticLine {
  std::string ip;
  std::string sn;
  std::string code;
  std::string country;  // the country's name
  std::string state;
  std::string city;
  std::string isp;
  std::string server;
  int ispType = 2;  // 1 single ISP, 2 dual ISP, 3 local mainstream ISP
};

class StaticCatalog {
 public:
  static StaticCatalog generate();

  const std::vector<StaticLine>& lines() const { return lines_; }
  const StaticLine* findByIp(const std::string& ip) const;

 private:
  std::vector<StaticLine> lines_;
};

const std::vector<StaticCountry>& staticCountries();

}  // namespace sandbox
