#pragma once
// One static IP in use. ip is plain text; forward, account and password are brindle text.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "common/JsonResult.h"

namespace app {

struct UsedListModel {
  std::int64_t id = 0;
  std::string code;  // lower case, as "us"
  std::string ip;
  std::string country;
  std::optional<std::string> ping;
  std::string state;
  std::string city;
  std::string expire_time;  // as shown
  std::int64_t replace_time = 0;
  std::optional<std::int64_t> expired;  // Unix seconds
  std::int64_t is_expire = 0;
  std::string is_offline;  // "1" when offline
  std::int64_t is_replace = 0;
  std::string create_time;
  std::string forward;
  std::string account;
  std::string password;
  std::optional<std::string> remark;
  std::int64_t isp_type = 0;  // 1 to 3

  static JsonResult<UsedListModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
