#pragma once
// The service's client data: configuration, update check, activity pop-up, banners and the
// global notice of the static-IP mode.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "common/JsonResult.h"

namespace app {

struct ConfigModel {
  std::optional<bool> api_check_type;
  std::optional<bool> api_show;
  std::optional<std::string> area_json;
  std::optional<std::string> email;
  std::optional<std::int64_t> flush_country;  // seconds between reloads of the proxy line list
  std::optional<std::int64_t> flush_today;    // seconds between reloads of today's list
  std::optional<std::string> isp_json;
  std::optional<std::string> postal_json;
  std::optional<std::string> s5_help_url;
  std::optional<std::string> telegram;
  std::optional<std::int64_t> time;
  std::optional<bool> today_list;
  std::optional<std::string> ucenter_url;
  std::optional<std::string> verify_domian;  // the service spells the key so
  std::optional<std::string> website;
  std::optional<std::string> adsbrowserhelp;
  std::optional<std::string> bitebrowserhelp;

  static JsonResult<ConfigModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct UpdateModel {
  std::optional<std::string> desc;
  std::optional<std::string> down_url;
  std::optional<std::string> force_update;  // the text "false" when the update is not forced
  std::optional<std::string> show_version;
  std::optional<std::int64_t> version;

  static JsonResult<UpdateModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct PopupModel {
  std::optional<std::string> img;
  std::optional<std::string> left_img;
  std::optional<std::string> name;
  std::optional<std::string> jump_url;
  std::optional<std::int64_t> jump_type;
  std::optional<std::string> place;

  static JsonResult<PopupModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct BannerModel {
  std::int64_t id = 0;
  std::string img;
  std::string jump_url;
  std::int64_t jump_type = 0;
  std::int64_t sort = 0;

  static JsonResult<BannerModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct GlobalBalanceModel {
  std::optional<std::int64_t> id;
  std::optional<std::string> title;
  std::optional<std::string> content;  // HTML
  std::optional<std::string> url;
  std::optional<std::string> create_time;

  static JsonResult<GlobalBalanceModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
