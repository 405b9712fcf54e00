#pragma once
// The user's static-IP balances and packages, and the list of static countries.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/JsonResult.h"

namespace app {

// One package of the user; found again by pak_id together with isp_type.
struct StaticInfoListModel {
  std::int64_t isp_type = 0;  // 1 to 3
  std::string country;
  std::int64_t balance = 0;  // IPs left
  std::string pak_name;
  std::int64_t pak_id = 0;
  std::int64_t static_id = 0;

  static JsonResult<StaticInfoListModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct StaticInfoModel {
  std::optional<std::int64_t> total_balance;  // empty counts as 0
  std::optional<std::vector<StaticInfoListModel>> lists;

  static JsonResult<StaticInfoModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct StaticIpInfoListModel {
  std::int64_t id = 0;
  std::string pak_name;  // the validity shown in the package choice
  std::int64_t balance = 0;
  std::int64_t expire_day = 0;
  std::int64_t is_top = 0;  // 1 for the package chosen first

  static JsonResult<StaticIpInfoListModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct StaticIpInfoModel {
  std::string country;
  std::int64_t balance = 0;
  std::vector<StaticIpInfoListModel> pak_list;

  static JsonResult<StaticIpInfoModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct StaticIpAreaInfoModel {
  std::optional<std::int64_t> allbalance;
  std::optional<std::vector<StaticIpInfoModel>> lists;

  static JsonResult<StaticIpAreaInfoModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct StaticCountryListModel {
  std::string country;  // as shown
  std::string code;
  std::string name;

  static JsonResult<StaticCountryListModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
