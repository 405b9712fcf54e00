/*
 * Writes extraction links as lists of segments, so that one result serves both the coloured
 * display and the plain link. For a today-list link, parametersOf picks the parameters and
 * defaults by kind, todayListApiSegments puts the address in front and the separators between, and
 * todayListApiLink joins the pieces. The random-proxy example is assembled separately from the
 * last link's values. Highlight numbers are positions in the label lists here, so labels and
 * numbers have to change together.
 */
#include "pages/home/view/api/TodayListApiLink.h"

#include <utility>

#include "pages/home/view/ispProxy/HomeSearchViewModel.h"
#include "utils/WebAddress.h"

namespace app {
namespace {

// One query parameter of a today-list link, with the check-box that highlights it.
struct Parameter {
  std::string key;
  std::string value;  // encoded
  int checkBox;
};

// Only a missing value is replaced; a value that is present but empty stays empty.
std::string textOr(const std::optional<std::string>& value, const std::string& none) {
  return value ? *value : none;
}

// Lists the parameters in link order, with a default for each unset value. For randomIp with
// nothing chosen and a fallback port of 30000, the query becomes
// num=1&country=all&state=all&city=all&t=json&port=30000&isp=all.
std::vector<Parameter> parametersOf(const TodayListApiFilterValues& v, const std::string& fallbackPort) {
  const std::string num = v.ipCountValue() ? std::to_string(*v.ipCountValue()) : "1";
  const auto location = [](const std::optional<std::string>& value) { return percentEncoded(textOr(value, "all")); };
  const std::string t = percentEncoded(textOr(v.formatValue(), "json"));
  const std::string port = percentEncoded(textOr(v.startPortValue(), fallbackPort));
  switch (v.kind) {
    case TodayListApiKind::randomIp:
      // Link order and check-box order differ: isp is written last but has box 4, ahead of t and
      // port.
      return {{"num", num, 0},
              {"country", location(v.countryValue()), 1},
              {"state", location(v.stateValue()), 2},
              {"city", location(v.cityValue()), 3},
              {"t", t, 5},
              {"port", port, 6},
              {"isp", location(v.ispValue()), 4}};
    case TodayListApiKind::proxyList:
      return {{"num", num, 0},
              {"country", location(v.countryValue()), 1},
              {"state", location(v.stateValue()), 2},
              {"city", location(v.cityValue()), 3},
              {"t", t, 5},
              {"isp", location(v.ispValue()), 4}};
    case TodayListApiKind::customIp:
      // The user puts the serial number of an IP of today's list in place of the placeholder.
      return {{"sn", "proxy_sn_from_today_list", 2}, {"t", t, 0}, {"port", port, 1}};
  }
  return {};
}

}  // namespace

std::string ApiLinkBase::origin() const { return "http://" + host + ":" + std::to_string(port); }

std::string joinedSegments(const std::vector<ApiLinkSegment>& segments) {
  std::string joined;
  for (const auto& segment : segments) joined += segment.text;
  return joined;
}

// The positions must match the highlights 0 to 6 in randomApiExampleSegments. Index 4 is zip here,
// whereas in the today-list labels it is isp.
const std::vector<std::string>& randomApiExampleSwitches() {
  static const std::vector<std::string> labels{"num", "country", "state", "city", "zip", "t: txt/json/free", "port"};
  return labels;
}

std::vector<ApiLinkSegment> randomApiExampleSegments(const ApiLinkBase& base, const LastApiValues& values,
                                                     int bindPort) {
  constexpr int none = ApiLinkSegment::kNoHighlight;
  const auto value = [](const Observable<std::string>& text) { return percentEncoded(text()); };
  // num and t are fixed in this example. isp, start and end have no switch, so they share one
  // closing piece that is never highlighted.
  return {{base.origin() + "/v1/ips?", none},
          {"num=1", 0},
          {"&", none},
          {"country=" + value(values.country), 1},
          {"&", none},
          {"state=" + value(values.state), 2},
          {"&", none},
          {"city=" + value(values.city), 3},
          {"&", none},
          {"zip=" + value(values.zip), 4},
          {"&", none},
          {"t=txt", 5},
          {"&", none},
          {"port=" + std::to_string(bindPort), 6},
          {"&isp=" + value(values.isp) + "&start=" + value(values.start) + "&end=" + value(values.end), none}};
}

const char* todayListApiPath(TodayListApiKind kind) {
  switch (kind) {
    case TodayListApiKind::randomIp: return "/v1/today_random_ip";
    case TodayListApiKind::proxyList: return "/v1/today_proxy_list";
    case TodayListApiKind::customIp: return "/v1/today_custom_ip";
  }
  return "";
}

// Each list is indexed by the checkBox numbers that parametersOf gives for the same kind. The
// lists are static, so the returned references stay valid.
const std::vector<std::string>& todayListApiCheckBoxes(TodayListApiKind kind) {
  static const std::vector<std::string> randomIp{"num", "country", "state", "city", "isp", "t: txt/json", "port"};
  static const std::vector<std::string> proxyList{"num", "country", "state", "city", "isp", "t: txt/json"};
  static const std::vector<std::string> customIp{"t: txt/json", "port", "sn"};
  switch (kind) {
    case TodayListApiKind::randomIp: return randomIp;
    case TodayListApiKind::proxyList: return proxyList;
    case TodayListApiKind::customIp: return customIp;
  }
  return randomIp;
}

std::vector<ApiLinkSegment> todayListApiSegments(const ApiLinkBase& base, const TodayListApiFilterValues& values,
                                                 const std::string& fallbackPort) {
  // The address piece names no highlight and so keeps the default kNoHighlight.
  std::vector<ApiLinkSegment> segments{{base.origin() + todayListApiPath(values.kind) + "?"}};
  bool first = true;
  for (const auto& parameter : parametersOf(values, fallbackPort)) {
    // exchange returns the old flag and clears it, so the first parameter gets no "&". The seven
    // parameters of randomIp thus make 1 + 7 + 6 = 14 pieces.
    if (!std::exchange(first, false)) segments.push_back({"&"});
    segments.push_back({parameter.key + "=" + parameter.value, parameter.checkBox});
  }
  return segments;
}

std::string todayListApiLink(const ApiLinkBase& base, const TodayListApiFilterValues& values,
                             const std::string& fallbackPort) {
  // Joining the displayed segments keeps the link and its coloured form identical.
  return joinedSegments(todayListApiSegments(base, values, fallbackPort));
}

}  // namespace app
