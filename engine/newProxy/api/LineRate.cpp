/*
 * A token bucket under a mutex: take refills it by the time passed, up to one second's worth, and
 * spends one token for each granted line.
 */
#include "LineRate.h"

#include <algorithm>

namespace engine::api {

LineRate::LineRate(std::size_t perSecond)
    : perSecond_(static_cast<double>(perSecond)), available_(static_cast<double>(perSecond)) {}

bool LineRate::take(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  // The first call finds last_ unset and adds nothing; the bucket starts full.
  if (last_ != std::chrono::steady_clock::time_point{} && now > last_) {
    const double seconds = std::chrono::duration<double>(now - last_).count();
    available_ = std::min(perSecond_, available_ + seconds * perSecond_);
  }
  last_ = std::max(last_, now);
  if (available_ < 1.0) return false;
  available_ -= 1.0;
  return true;
}

}  // namespace engine::api
