#pragma once
// The links of the API extraction page: the random-proxy link's annotated example and the
// three today-list links with their written-out parameters. Every value is percent-encoded,
// so a blank, "&", "=" or a quote in a name cannot change the query or break a code sample.
#include <string>
#include <vector>

#include "pages/home/view/api/TodayListApiFilterValues.h"

namespace app {

struct LastApiValues;

// Where the engine's extraction endpoints answer: the machine's address and the API port.
struct ApiLinkBase {
  std::string host;
  int port = 0;

  // "http://host:port"
  std::string origin() const;
};

// One coloured piece of a written-out link; highlight is the index of the switch that colours
// it, or kNoHighlight for a piece that always stays in the normal colour.
struct ApiLinkSegment {
  static constexpr int kNoHighlight = -1;
  std::string text;
  int highlight = kNoHighlight;

  bool operator==(const ApiLinkSegment&) const = default;
};

// The pieces joined: the link itself.
std::string joinedSegments(const std::vector<ApiLinkSegment>& segments);

// The random-proxy example: fifteen pieces over the last link's values, tied to the switches
// num, country, state, city, zip, t and port (indices 0 to 6).
// bindPort: the first local port the link binds.
std::vector<ApiLinkSegment> randomApiExampleSegments(const ApiLinkBase& base, const LastApiValues& values,
                                                     int bindPort);
// The switches' labels, shown as written.
const std::vector<std::string>& randomApiExampleSwitches();

// fallbackPort is the start-port setting as it stood when the view was built.
std::string todayListApiLink(const ApiLinkBase& base, const TodayListApiFilterValues& values,
                             const std::string& fallbackPort);
// The same link with one piece per parameter; a piece's highlight is its check-box's index.
std::vector<ApiLinkSegment> todayListApiSegments(const ApiLinkBase& base, const TodayListApiFilterValues& values,
                                                 const std::string& fallbackPort);
// The check-box labels of the parameter example, shown as written.
const std::vector<std::string>& todayListApiCheckBoxes(TodayListApiKind kind);
// "/v1/today_random_ip" and its siblings.
const char* todayListApiPath(TodayListApiKind kind);

}  // namespace app
