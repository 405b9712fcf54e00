/*
 * Reads and writes a local port's binding as JSON through one field table, and finds the port that
 * a plain IP is bound to.
 */
#include "pages/home/model/PortForwardModel.h"

#include "common/JsonFields.h"

namespace app {
namespace {

constexpr std::tuple kPortForwardFields{
    field("type", &PortForwardModel::type),
    field("port", &PortForwardModel::port),
    field("bindTime", &PortForwardModel::bindTime),
    field("bindIP", &PortForwardModel::bindIP),
    field("city", &PortForwardModel::city),
    field("lineModel", &PortForwardModel::lineModel),
    field("todayListModel", &PortForwardModel::todayListModel),
    field("favoriteListModel", &PortForwardModel::favoriteListModel),
    field("usedListModel", &PortForwardModel::usedListModel),
};

}  // namespace

APP_JSON_READER_WRITER(PortForwardModel, kPortForwardFields)

std::optional<std::string> boundPort(const std::vector<PortForwardModel>& ports, const std::string& plainIp) {
  if (plainIp.empty()) return std::nullopt;
  // The first match in list order wins: if ports 1001 and 1002 hold the same IP in that order, the
  // result is 1001.
  for (const auto& entry : ports) {
    // bindIP is optional, so it is tested before being dereferenced.
    if (entry.bindIP && !entry.bindIP->empty() && *entry.bindIP == plainIp) return entry.port;
  }
  return std::nullopt;
}

}  // namespace app
