#pragma once
// How many lines a crowd of callers may add to the log: perSecond a second, and as many at once
// after a quiet second; the rest are left out. One flood then costs the log a few kilobytes a
// second however fast it asks.
#include <chrono>
#include <cstddef>
#include <mutex>

namespace engine::api {

class LineRate {
 public:
  explicit LineRate(std::size_t perSecond);

  // Whether a line may be written at now (a clock that never goes back).
  bool take(std::chrono::steady_clock::time_point now);

 private:
  const double perSecond_;
  std::mutex mu_;
  double available_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace engine::api
