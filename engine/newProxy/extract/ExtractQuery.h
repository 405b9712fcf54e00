#pragma once
// The query of an extraction GET: a parameter missing from the query takes its default, an
// empty one stays empty, and of a parameter given twice the first counts.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::extract {

class ExtractQuery {
 public:
  // target: path and query as the request line gave them.
  explicit ExtractQuery(std::string_view target);

  std::string get(std::string_view key, std::string_view fallback = {}) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// The bounds of one request: a script asking for more lines than this asks the service for a
// page at a time anyway, and every line costs at least 100 ms.
inline constexpr int kMaxExtractNum = 1000;

struct PortRange {
  int port = 0;
  int num = 1;
};

// "port" and "num" as decimal integers (not a number: 0); "num" 0 counts as 1. nullopt unless
// port is 1..65535, num 1..kMaxExtractNum and the last port still a port.
std::optional<PortRange> portRange(const std::string& portText, const std::string& numText);
// "num" alone, for the listing that binds nothing.
std::optional<int> extractNum(const std::string& numText);

std::string withoutBlanks(std::string text);
// The text with the letters of every alphabet in upper case ("đà nẵng" reads "ĐÀ NẴNG"), one
// letter for one as Unicode maps them; bytes that are not UTF-8 stay as they are.
std::string upperCase(std::string_view text);
// A filter of "all" filters nothing.
std::string allMeansNone(std::string value);
// The country filter goes to the service in upper case.
std::string countryFilter(std::string value);

}  // namespace engine::extract
