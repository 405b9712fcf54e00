#pragma once
// Debian's microsocks as the upstream SOCKS5 server of a route test, and free loopback ports.
#include "testing/Loopback.h"
#include "testing/Microsocks.h"

namespace engine::testing {

using MicrosocksProcess = sps::testing::Microsocks;

inline std::uint16_t freeLoopbackPort() { return sps::testing::unusedLoopbackPort(); }

}  // namespace engine::testing
