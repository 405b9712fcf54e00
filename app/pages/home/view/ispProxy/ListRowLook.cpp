#include "pages/home/view/ispProxy/ListRowLook.h"

namespace app::ListRowLook {

std::optional<std::string> boundPort(const std::vector<PortForwardModel>& ports, const std::string& plainIp) {
  if (plainIp.empty()) return std::nullopt;
  for (const auto& entry : ports) {
    if (entry.bindIP && !entry.bindIP->empty() && *entry.bindIP == plainIp) return entry.port;
  }
  return std::nullopt;
}

QColor rowColour(bool online, bool bound) { return QColor(!online ? kOffline : bound ? kAccent : kNormal); }

}  // namespace app::ListRowLook
