/*
 * Counts open connections with a compare-and-swap loop, so racing callers cannot take the count
 * past the cap.
 */
#include "newProxy/ConnectionLimit.h"

#include <string>

#include "newProxy/Log.h"

namespace engine {

std::optional<ConnectionLimit::Slot> ConnectionLimit::tryAcquire() {
  std::size_t current = active_.load();
  while (current < limit_) {
    // A failed exchange reloads current, so the loop tests the cap again before retrying.
    if (active_.compare_exchange_weak(current, current + 1)) return Slot(this);
  }
  if (!refusing_.exchange(true)) {
    logLine("connection limit reached: " + std::to_string(limit_) +
            " client connections open; new connections are closed until some end");
  }
  return std::nullopt;
}

void ConnectionLimit::release() {
  if (active_.fetch_sub(1) <= limit_) refusing_.store(false);
}

}  // namespace engine
