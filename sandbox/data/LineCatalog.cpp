#include "LineCatalog.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace sandbox {
namespace {

struct CityRow {
  const char* state;
  const char* city;
  const char* postal;
};

struct CountryRow {
  const char* code;
  std::vector<CityRow> cities;
  std::vector<const char*> isps;
};

const std::vector<CountryRow>& countryTable() {
  static const std::vector<CountryRow> table = {
      {"US",
       {{"Texas", "Austin", "73301"}, {"Texas", "Houston", "77001"},
        {"California", "Los Angeles", "90001"}, {"California", "San Francisco", "94102"},
        {"New York", "New York", "10001"}},
       {"AT&T", "Comcast", "Verizon", "Spectrum"}},
      {"DE", {{"Berlin", "Berlin", "10115"}, {"Bavaria", "Munich", "80331"}},
       {"Deutsche Telekom", "Vodafone", "O2"}},
      {"GB", {{"England", "London", "EC1A 1BB"}, {"England", "Manchester", "M1 1AE"}},
       {"BT", "Virgin Media", "Sky"}},
      {"JP", {{"Tokyo", "Tokyo", "100-0001"}, {"Osaka", "Osaka", "530-0001"}},
       {"NTT", "KDDI", "SoftBank"}},
      {"BR",
       {{"São Paulo", "São Paulo", "01000-000"}, {"Rio de Janeiro", "Rio de Janeiro", "20000-000"}},
       {"Vivo", "Claro"}},
  };
  return table;
}

constexpr int kLinesPerCityAndIsp = 8;
// Every seventh line is offline, so clients meet offline rows in today's list.
constexpr int kOfflineEvery = 7;

// RFC 5737 documentation blocks: 762 addresses, more than the catalogue needs.
std::string exitIpFor(std::size_t index) {
  static constexpr std::array<const char*, 3> kBlocks = {"192.0.2.", "198.51.100.", "203.0.113."};
  return std::string(kBlocks[(index / 254) % kBlocks.size()]) + std::to_string(index % 254 + 1);
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string serialFor(const std::string& code, std::size_t index) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%s%05zu", code.c_str(), index + 1);
  return buffer;
}

std::string foldedName(const std::string& name) {
  std::string folded;
  for (unsigned char c : name) {
    if (std::isspace(c)) continue;
    folded.push_back(static_cast<char>(std::toupper(c)));
  }
  return folded;
}

std::optional<std::uint32_t> ipv4Value(const std::string& text) {
  unsigned a, b, c, d;
  char tail;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return std::nullopt;
  if (a > 255 || b > 255 || c > 255 || d > 255) return std::nullopt;
  return (a << 24) | (b << 16) | (c << 8) | d;
}

bool matchesName(const std::string& wanted, const std::string& actual) {
  return wanted.empty() || sameLocationName(wanted, actual);
}

bool inRange(const LineFilter& filter, const std::string& ip) {
  if (filter.startIp.empty() && filter.endIp.empty()) return true;
  auto value = ipv4Value(ip);
  auto low = filter.startIp.empty() ? std::optional<std::uint32_t>(0) : ipv4Value(filter.startIp);
  auto high = filter.endIp.empty() ? std::optional<std::uint32_t>(UINT32_MAX) : ipv4Value(filter.endIp);
  return value && low && high && *low <= *value && *value <= *high;
}

bool passes(const LineFilter& filter, const SandboxLine& line) {
  return (filter.country.empty() || sameLocationName(filter.country, line.code) ||
          sameLocationName(filter.country, line.country)) &&
         matchesName(filter.state, line.state) && matchesName(filter.city, line.city) &&
         (filter.postal.empty() || filter.postal == line.postal) && matchesName(filter.isp, line.isp) &&
         inRange(filter, line.ip);
}

}  // namespace

bool sameLocationName(const std::string& a, const std::string& b) { return foldedName(a) == foldedName(b); }

LineCatalog LineCatalog::generate() {
  LineCatalog catalog;
  std::size_t index = 0;
  for (const auto& country : countryTable()) {
    for (const auto& city : country.cities) {
      for (std::size_t ispIndex = 0; ispIndex < country.isps.size(); ++ispIndex) {
        for (int n = 0; n < kLinesPerCityAndIsp; ++n, ++index) {
          SandboxLine line;
          line.sn = serialFor(country.code, index);
          line.ip = exitIpFor(index);
          line.code = country.code;
          line.country = country.code;
          line.state = city.state;
          line.city = city.city;
          line.postal = city.postal;
          line.isp = country.isps[ispIndex];
          line.server = lowerCase(country.code) + ".s5." + std::to_string(ispIndex + 1) + ".sandbox.test";
          line.online = index % kOfflineEvery != kOfflineEvery - 1;
          catalog.lines_.push_back(std::move(line));
        }
      }
    }
  }
  return catalog;
}

const SandboxLine* LineCatalog::findBySn(const std::string& sn) const {
  for (const auto& line : lines_) {
    if (line.sn == sn) return &line;
  }
  return nullptr;
}

std::vector<const SandboxLine*> LineCatalog::matching(const LineFilter& filter, std::size_t limit) const {
  std::vector<const SandboxLine*> result;
  for (const auto& line : lines_) {
    if (result.size() >= limit) break;
    if (line.online && passes(filter, line)) result.push_back(&line);
  }
  return result;
}

}  // namespace sandbox
