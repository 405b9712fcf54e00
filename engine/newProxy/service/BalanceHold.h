#pragma once
// The per-account pause after the service said there is nothing left to draw: a script that
// loops meanwhile is answered at once instead of asking the service on every call.
#include <cstdint>
#include <string>

namespace engine {
class EngineState;
}

namespace engine::service {

inline constexpr std::int64_t kBalanceHoldSeconds = 5;

// True while the user's hold runs; a hold that has run out is removed.
bool balanceHeld(EngineState& state, const std::string& user, std::int64_t nowSeconds);
void holdBalance(EngineState& state, const std::string& user, std::int64_t nowSeconds);

}  // namespace engine::service
