/*
 * Builds a fixed list of lines from the sold cities and their countries' ISPs, and looks lines up
 * by serial number or by filter. One index runs over all cities, and serial, exit address and
 * offline state follow from it, so inserting a city shifts the lines after it. folded_ runs
 * parallel to lines_, with the names of entry i ready for comparison. The pointers handed out lead
 * into lines_ and hold only while it is unchanged.
 */
#include "LineCatalog.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "LocationDocuments.h"
#include "AsciiCase.h"

namespace sandbox {
namespace {

// The featured cities sell many lines per ISP, every seventh of them offline so that clients
// meet offline rows in today's list; every other city one line per ISP, always online, so
// that every filter choice of the area list finds a line.
constexpr int kFeaturedLinesPerIsp = 8;
constexpr int kOfflineEvery = 7;

// Three blocks with hosts 1 to 254 each, 762 addresses; .0 and .255 are left out.
constexpr std::size_t kDocumentationAddresses = 3 * 254;

// The RFC 5737 documentation blocks first, then the RFC 2544 benchmarking block 198.18.0.0/15:
// addresses that never name a real host.
std::string exitIpFor(std::size_t index) {
  static constexpr std::array<const char*, 3> kBlocks = {"192.0.2.", "198.51.100.", "203.0.113."};
  // Index 253 gives .254 of the first block, index 254 gives .1 of the second.
  if (index < kDocumentationAddresses) return std::string(kBlocks[index / 254]) + std::to_string(index % 254 + 1);
  // Index 762 becomes host 1. Host 65536 moves the second octet from 18 to 19, and the block ends
  // at host 131071.
  const std::size_t host = index - kDocumentationAddresses + 1;
  return "198." + std::to_string(18 + host / 65536) + "." + std::to_string(host / 256 % 256) + "." +
         std::to_string(host % 256);
}

std::string serialFor(const std::string& code, std::size_t index) {
  char buffer[16];
  // The number is padded to five digits, so code XX with index 0 gives XX00001. snprintf cuts a
  // longer text to fit the buffer.
  std::snprintf(buffer, sizeof buffer, "%s%05zu", code.c_str(), index + 1);
  return buffer;
}

// "New York" and "newyork" both become NEWYORK. The bytes are read as unsigned char because
// isspace and toupper are undefined for other negative values.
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
  // The first octet is the highest, so comparing the numbers orders the addresses.
  return (a << 24) | (b << 16) | (c << 8) | d;
}

bool matchesName(const std::string& foldedWanted, const std::string& foldedActual) {
  return foldedWanted.empty() || foldedWanted == foldedActual;
}

bool inRange(const LineFilter& filter, const std::string& ip) {
  if (filter.startIp.empty() && filter.endIp.empty()) return true;
  auto value = ipv4Value(ip);
  // A missing bound becomes the lowest or highest value. A bound that cannot be read stays empty,
  // and then no line matches. Both ends are inclusive.
  auto low = filter.startIp.empty() ? std::optional<std::uint32_t>(0) : ipv4Value(filter.startIp);
  auto high = filter.endIp.empty() ? std::optional<std::uint32_t>(UINT32_MAX) : ipv4Value(filter.endIp);
  return value && low && high && *low <= *value && *value <= *high;
}

// The line's names folded once, so a filter over thousands of lines folds only its own.
LineCatalog::FoldedNames foldedNames(const LineFilter& filter) {
  return {foldedName(filter.country), foldedName(filter.state), foldedName(filter.city), foldedName(filter.isp)};
}

bool passes(const LineFilter& filter, const LineCatalog::FoldedNames& wanted, const SandboxLine& line,
            const LineCatalog::FoldedNames& names) {
  // An empty filter field accepts every line. Names compare folded, the postal code exactly as
  // written.
  return matchesName(wanted.country, names.country) && matchesName(wanted.state, names.state) &&
         matchesName(wanted.city, names.city) && (filter.postal.empty() || filter.postal == line.postal) &&
         matchesName(wanted.isp, names.isp) && inRange(filter, line.ip);
}

const SoldCountry& soldCountry(const std::string& code) {
  for (const auto& country : soldCountries()) {
    if (country.code == code) return country;
  }
  // This means that the city and country tables disagree, so generate stops instead of leaving the
  // city without lines.
  throw std::logic_error("a sold city of a country that is not sold: " + code);
}

}  // namespace

bool sameLocationName(const std::string& a, const std::string& b) { return foldedName(a) == foldedName(b); }

LineCatalog LineCatalog::generate() {
  LineCatalog catalog;
  std::size_t index = 0;
  for (const SoldCity& city : soldCities()) {
    const auto& isps = soldCountry(city.country).isps;
    const int perIsp = city.featured ? kFeaturedLinesPerIsp : 1;
    for (std::size_t ispIndex = 0; ispIndex < isps.size(); ++ispIndex) {
      for (int n = 0; n < perIsp; ++n, ++index) {
        SandboxLine line;
        line.sn = serialFor(city.country, index);
        line.ip = exitIpFor(index);
        line.code = city.country;
        line.country = city.country;
        line.state = city.state;
        line.city = city.city;
        line.postal = city.postal;
        line.isp = isps[ispIndex];
        line.server = lowerCase(line.code) + ".s5." + std::to_string(ispIndex + 1) + ".sandbox.test";
        // The index counts all lines, not those of one city: in a featured city the indexes 6, 13,
        // 20 and so on are offline.
        line.online = !city.featured || index % kOfflineEvery != kOfflineEvery - 1;
        // Must come before the move below, which empties the line's strings.
        catalog.folded_.push_back({foldedName(line.code), foldedName(line.state), foldedName(line.city), foldedName(line.isp)});
        catalog.lines_.push_back(std::move(line));
      }
    }
  }
  return catalog;
}

// Finds offline lines too, unlike matching; an unknown serial gives null.
const SandboxLine* LineCatalog::findBySn(const std::string& sn) const {
  for (const auto& line : lines_) {
    if (line.sn == sn) return &line;
  }
  return nullptr;
}

std::vector<const SandboxLine*> LineCatalog::matching(const LineFilter& filter, std::size_t limit) const {
  std::vector<const SandboxLine*> result;
  const FoldedNames wanted = foldedNames(filter);
  // Lines come in catalog order and the scan stops at limit, so a limit of 0 gives an empty
  // result.
  for (std::size_t i = 0; i < lines_.size() && result.size() < limit; ++i) {
    if (lines_[i].online && passes(filter, wanted, lines_[i], folded_[i])) result.push_back(&lines_[i]);
  }
  return result;
}

}  // namespace sandbox
