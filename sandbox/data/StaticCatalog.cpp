#include "StaticCatalog.h"
#include "AsciiCase.h"

#include <cctype>
#include <cstdio>

namespace sandbox {
namespace {

struct StaticPlace {
  const char* code;
  const char* state;
  const char* city;
  const char* isp;
};

// One place per country: static IPs are sold by country, the city only tells them apart.
const std::vector<StaticPlace>& places() {
  static const std::vector<StaticPlace> table = {
      {"US", "California", "Los Angeles", "Comcast"}, {"GB", "England", "London", "BT"},
      {"DE", "Hesse", "Frankfurt", "Deutsche Telekom"}, {"JP", "Tokyo", "Tokyo", "NTT"},
      {"BR", "São Paulo", "São Paulo", "Vivo"},
  };
  return table;
}

constexpr int kLinesPerCountryAndType = 6;
// From the shared address space 100.64.0.0/10 (RFC 6598), which names no public host and which
// the ISP catalogue's documentation and benchmarking blocks never reach.
constexpr const char* kStaticBlock = "100.64.88.";

}  // namespace

const std::vector<StaticCountry>& staticCountries() {
  static const std::vector<StaticCountry> countries = {
      {"US", "United States"}, {"GB", "United Kingdom"}, {"DE", "Germany"}, {"JP", "Japan"}, {"BR", "Brazil"},
  };
  return countries;
}

StaticCatalog StaticCatalog::generate() {
  StaticCatalog catalog;
  int index = 0;
  for (std::size_t c = 0; c < staticCountries().size(); ++c) {
    const auto& country = staticCountries()[c];
    const auto& place = places()[c];
    for (int ispType = 1; ispType <= 3; ++ispType) {
      for (int n = 0; n < kLinesPerCountryAndType; ++n) {
        ++index;
        char sn[16];
        std::snprintf(sn, sizeof sn, "ST%s%04d", country.code.c_str(), index);
        StaticLine line;
        line.ip = kStaticBlock + std::to_string(index);
        line.sn = sn;
        line.code = country.code;
        line.country = country.name;
        line.state = place.state;
        line.city = place.city;
        line.isp = place.isp;
        line.server = lowerCase(country.code) + ".static.sandbox.test";
        line.ispType = ispType;
        catalog.lines_.push_back(std::move(line));
      }
    }
  }
  return catalog;
}

const StaticLine* StaticCatalog::findByIp(const std::string& ip) const {
  for (const auto& line : lines_) {
    if (line.ip == ip) return &line;
  }
  return nullptr;
}

}  // namespace sandbox
