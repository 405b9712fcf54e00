#pragma once
// The local API's access lines, bounded under a flood. Each call of the application has its
// line. The other callers' lines are written up to a rate, and of those told 503 only the first
// of a busy period, whether it found no place or was closed to make room for a newcomer. What
// is left out is counted in the admission's periodic summary (not at all without an admission).
#include "ApiServer.h"
#include "LineRate.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::api {

class AccessLog {
 public:
  AccessLog(LineSink sink, std::size_t otherCallersPerSecond, CallerAdmission* admission);

  void application(std::string_view line) const;
  void otherCaller(std::string_view line);
  // why: Unlogged::MadeRoom for a connection closed to make room, else ToldUnavailable.
  void unavailable(std::string_view line, Unlogged why);
  // A caller refused at accept over the cap, which the summary counts as such.
  void refusedOverTheCap(std::string_view line);

 private:
  LineSink sink_;
  LineRate rate_;
  CallerAdmission* admission_;
};

// "[API] 2026/01/31 - 13:04:05 | 200 | 1.204ms | 127.0.0.1 | POST \"/api/get_server_status\""
std::string accessLine(unsigned status, std::chrono::steady_clock::duration took, const std::string& peer,
                       std::string_view method, std::string_view path);

}  // namespace engine::api
