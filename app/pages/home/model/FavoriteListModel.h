#pragma once
// One favourite. Unlike the other lines its ip is plain text; sn, server and forward are
// brindle text. A favourite carries no country code.
#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "common/JsonResult.h"

namespace app {

struct FavoriteListModel {
  std::string sn;
  std::string server;
  std::string ip;
  std::optional<std::string> ping;
  std::string country;
  std::string state;
  std::string city;
  std::string area;
  std::string isp;
  std::string postal;
  std::string online;  // "1" when online
  std::string forward;
  std::optional<std::string> cate;
  std::string remark;

  static JsonResult<FavoriteListModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
