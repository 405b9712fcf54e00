/*
 * Builds the JSON objects for catalogue lines and today entries from plain values, enciphering the
 * identifying fields on the way out. SandboxCipher gives equal text for equal input under one key,
 * so a line's sn or ip reads the same in both forms and can be matched between them.
 */
#include "LineJson.h"

#include <charconv>

namespace sandbox {
namespace {

constexpr double kTodayLifetimeSeconds = 24 * 3600;

const char* onlineText(const SandboxLine& line) { return line.online ? "1" : "0"; }

// Text without a leading number leaves seconds at 0 and so gives 86400; "1700000000" gives
// 1700086400. The result is a JSON number, while bind_time is passed on as it stands.
double expiryOf(const std::string& bindTime) {
  long long seconds = 0;
  std::from_chars(bindTime.data(), bindTime.data() + bindTime.size(), seconds);
  return static_cast<double>(seconds) + kTodayLifetimeSeconds;
}

}  // namespace

boost::json::object lineJson(const SandboxLine& line, const SandboxCipher& cipher,
                             const std::string& forwardAddress) {
  return {
      {"ip", cipher.encipher(line.ip)},
      {"code", line.code},
      {"country", line.country},
      {"city", line.city},
      {"isp", line.isp},
      {"sn", cipher.encipher(line.sn)},
      {"server", cipher.encipher(line.server)},
      {"postal", line.postal},
      {"state", line.state},
      {"forward", cipher.encipher(forwardAddress)},
      {"online", onlineText(line)},
  };
}

boost::json::object todayEntryJson(const TodayEntry& entry, const SandboxCipher& cipher,
                                   const std::string& forwardAddress) {
  const SandboxLine& line = entry.line;
  return {
      {"sn", cipher.encipher(line.sn)},
      {"server", cipher.encipher(line.server)},
      {"ip", cipher.encipher(line.ip)},
      {"bind_time", entry.bindTime},
      {"country", line.country},
      {"code", line.code},
      {"state", line.state},
      {"city", line.city},
      {"expire_time", expiryOf(entry.bindTime)},
      {"area", entry.area},
      {"isp", line.isp},
      {"postal", line.postal},
      {"online", onlineText(line)},
      {"forward", cipher.encipher(forwardAddress)},
      {"cate", entry.cate},
  };
}

}  // namespace sandbox
