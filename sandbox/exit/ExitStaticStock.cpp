/*
 * Plugs the static stock into two hooks of the exit's options; each lambda keeps its own
 * shared_ptr copy, so the stock lives at least as long as the hooks.
 */
#include "ExitStaticStock.h"

namespace sandbox {

void useStaticStock(ExitOptions& options, std::shared_ptr<const StaticStock> stock) {
  options.staticIpHolder = [stock](const std::string& account, const std::string& ip) {
    return stock->holds(account, ip);
  };
  options.directConnections = [stock](const std::string& userName) -> std::optional<DirectConnection> {
    const auto held = stock->takeOfAccount(userName);
    if (!held) return std::nullopt;
    const StaticTake& take = held->second;
    return DirectConnection{held->first, take.line.ip, take.line.country, take.password};
  };
}

}  // namespace sandbox
