#pragma once
// One local port and what is bound to it; the element of the stored "PortForwardListData".
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/JsonResult.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/TodayListModel.h"
#include "pages/home/model/UsedListModel.h"

namespace app {

struct PortForwardModel {
  // 0 free, 1 proxy line, 2 today-list IP or extraction binding, 3 favourite, 4 static line,
  // 5 static IP in use.
  std::optional<std::int64_t> type;
  std::string port;  // decimal text
  std::optional<std::string> bindTime;  // Unix seconds as decimal text
  std::optional<std::string> bindIP;    // plain text
  std::optional<std::string> city;
  std::optional<LineModel> lineModel;
  std::optional<TodayListModel> todayListModel;
  std::optional<FavoriteListModel> favoriteListModel;
  std::optional<UsedListModel> usedListModel;

  static JsonResult<PortForwardModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

// The port of the first entry bound to this plain IP; none for an empty IP.
std::optional<std::string> boundPort(const std::vector<PortForwardModel>& ports, const std::string& plainIp);

}  // namespace app
