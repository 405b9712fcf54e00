/*
 * Stores the second at which each user's pause ends, under balanceHoldMu. A hold set at 100 ends
 * at 105: 104 is still held, 105 is not.
 */
#include "newProxy/service/BalanceHold.h"

#include "newProxy/EngineState.h"

namespace engine::service {

bool balanceHeld(EngineState& state, const std::string& user, std::int64_t nowSeconds) {
  std::lock_guard lock(state.balanceHoldMu);
  const auto hold = state.balanceHold.find(user);
  if (hold == state.balanceHold.end()) return false;
  if (hold->second > nowSeconds) return true;
  state.balanceHold.erase(hold);
  return false;
}

void holdBalance(EngineState& state, const std::string& user, std::int64_t nowSeconds) {
  std::lock_guard lock(state.balanceHoldMu);
  // Calling again during a hold restarts it.
  state.balanceHold[user] = nowSeconds + kBalanceHoldSeconds;
}

}  // namespace engine::service
