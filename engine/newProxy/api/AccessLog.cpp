/*
 * Decides which access lines reach the sink and which are only counted. Application lines go
 * straight through; the others share one rate, and a line over it is counted when there is an
 * admission. Busy-period checks come before the rate, so repeats within a period use none of it
 * up.
 */
#include "AccessLog.h"

#include <cstdio>
#include <ctime>

namespace engine::api {

AccessLog::AccessLog(LineSink sink, std::size_t otherCallersPerSecond, CallerAdmission* admission)
    : sink_(std::move(sink)), rate_(otherCallersPerSecond), admission_(admission) {}

void AccessLog::application(std::string_view line) const { sink_(line); }

void AccessLog::otherCaller(std::string_view line) {
  if (rate_.take(std::chrono::steady_clock::now())) {
    sink_(line);
  } else if (admission_ != nullptr) {
    admission_->countUnlogged(Unlogged::Request);
  }
}

void AccessLog::unavailable(std::string_view line, Unlogged why) {
  if (admission_ == nullptr || admission_->firstOfBusyPeriod(why)) {
    // The first line of a period can still be over the rate; it is then counted as
    // Unlogged::Request, not under why.
    otherCaller(line);
  } else {
    admission_->countUnlogged(why);
  }
}

void AccessLog::refusedOverTheCap(std::string_view line) {
  // Shares the ToldUnavailable period with unavailable(), so whichever comes first takes that
  // period's line.
  if (admission_ == nullptr || admission_->firstOfBusyPeriod(Unlogged::ToldUnavailable)) otherCaller(line);
}

std::string accessLine(unsigned status, std::chrono::steady_clock::duration took, const std::string& peer,
                       std::string_view method, std::string_view path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d - %H:%M:%S", &local);
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.3fms", std::chrono::duration<double, std::milli>(took).count());
  return std::string("[API] ") + stamp + " | " + std::to_string(status) + " | " + duration + " | " + peer + " | " +
         std::string(method) + " \"" + std::string(path) + "\"";
}

}  // namespace engine::api
