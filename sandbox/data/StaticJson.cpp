/*
 * Turns static lines, takes and packages into the JSON objects of the service's replies. The
 * functions keep no state: the caller passes in the data and, where needed, the cipher, the
 * forward address and the current time. Small helpers format times, codes and packages for the
 * builders below them. Both balance forms add up package balances, one grouped by country for a
 * single ISP type, the other flat over the whole vector.
 */
#include "StaticJson.h"

#include <ctime>

namespace sandbox {
namespace {

// "2026-12-16 11:07:46", UTC, as the service shows its times.
std::string shownTime(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::string lowerCode(std::string code) {
  // Only A to Z change, whatever the locale: "US" becomes "us".
  for (char& c : code) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return code;
}

boost::json::object packageJson(const StaticPackage& package) {
  return {{"id", package.id},
          {"pak_name", package.pakName},
          {"balance", package.balance},
          {"expire_day", package.expireDay},
          {"is_top", package.isTop}};
}

}  // namespace

boost::json::object staticLineJson(const StaticLine& line, const SandboxCipher& cipher,
                                   const std::string& forwardAddress) {
  return {
      {"ip", cipher.encipher(line.ip)},   {"code", line.code},
      {"country", line.country},          {"city", line.city},
      {"isp", line.isp},                  {"sn", cipher.encipher(line.sn)},
      {"server", cipher.encipher(line.server)}, {"state", line.state},
      {"forward", cipher.encipher(forwardAddress)}, {"isp_type", line.ispType},
      {"operator", line.isp},
  };
}

// The code goes out in lower case here, unlike in staticLineJson. The expiry appears as text, as
// seconds and as a flag that is already 1 when expiresAt equals now. is_offline is a string while
// is_expire and is_replace are numbers, so keep those types for the client.
boost::json::object staticTakeJson(const StaticTake& take, const SandboxCipher& cipher,
                                   const std::string& forwardAddress, std::int64_t now) {
  const StaticLine& line = take.line;
  return {
      {"id", take.id},
      {"code", lowerCode(line.code)},
      {"ip", line.ip},
      {"country", line.country},
      {"state", line.state},
      {"city", line.city},
      {"expire_time", shownTime(take.expiresAt)},
      {"replace_time", 0},
      {"expired", take.expiresAt},
      {"is_expire", take.expiresAt <= now ? 1 : 0},
      {"is_offline", take.offline ? "1" : "0"},
      {"is_replace", take.replaceable ? 1 : 0},
      {"create_time", shownTime(take.createdAt)},
      {"forward", cipher.encipher(forwardAddress)},
      {"account", cipher.encipher(take.account)},
      {"password", cipher.encipher(take.password)},
      {"remark", take.remark},
      {"isp_type", line.ispType},
  };
}

// With the starting packages and type 2, the United States gets 3 + 0 from two packages, the
// United Kingdom 1 and Germany 0, so allbalance is 4.
boost::json::object staticAreaInfoJson(const std::vector<StaticPackage>& packages, int ispType) {
  boost::json::array lists;
  std::int64_t all = 0;
  for (const auto& package : packages) {
    if (package.ispType != ispType) continue;
    all += package.balance;
    boost::json::object* country = nullptr;
    for (auto& entry : lists) {
      if (entry.as_object().at("country").as_string() == package.country) country = &entry.as_object();
    }
    if (country == nullptr) {
      lists.push_back({{"country", package.country}, {"balance", 0}, {"pak_list", boost::json::array{}}});
      // Fetched after push_back, which may move the array's elements; the pointer lives for this
      // round only.
      country = &lists.back().as_object();
    }
    (*country)["balance"] = (*country)["balance"].as_int64() + package.balance;
    (*country)["pak_list"].as_array().push_back(packageJson(package));
  }
  return {{"allbalance", all}, {"lists", std::move(lists)}};
}

// Used-up packages get a row too. static_id is the id that setActivePackage and renew look up,
// pak_id is not.
boost::json::object staticBalanceJson(const std::vector<StaticPackage>& packages) {
  boost::json::array lists;
  std::int64_t total = 0;
  for (const auto& package : packages) {
    total += package.balance;
    lists.push_back({{"isp_type", package.ispType},
                     {"country", package.country},
                     {"balance", package.balance},
                     {"pak_name", package.pakName},
                     {"pak_id", package.pakId},
                     {"static_id", package.id}});
  }
  return {{"total_balance", total}, {"lists", std::move(lists)}};
}

boost::json::array staticCountriesJson() {
  boost::json::array list;
  for (const auto& country : staticCountries()) {
    list.push_back({{"country", country.name}, {"code", country.code}, {"name", country.name}});
  }
  return list;
}

}  // namespace sandbox
