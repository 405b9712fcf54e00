#pragma once
// One IP taken today: from the today-list reply, or recorded by the application when it binds
// a line or an extraction endpoint binds one. ip, sn, server and forward are brindle text.
#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "common/JsonResult.h"

namespace app {

struct TodayListModel {
  std::string sn;
  std::string server;
  std::string ip;
  std::optional<std::string> ping;
  std::string bind_time;  // Unix seconds as decimal text
  std::string country;
  std::string code;
  std::string state;
  std::string city;
  std::optional<double> expire_time;
  std::string area;
  std::string isp;
  std::string postal;
  std::string online;  // "1" when the IP is online
  std::optional<bool> usable;
  std::string forward;  // upstream SOCKS5 host:port
  std::optional<std::string> cate;  // "isp" from the line list, "api" from an extraction endpoint

  bool isChecked = false;  // local: ticked on the today-list page

  static JsonResult<TodayListModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
