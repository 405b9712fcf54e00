#pragma once
// One proxy line of the line list or of the static line list. ip, sn, server and forward
// arrive as brindle text and stay so until the engine needs them.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "common/JsonResult.h"

namespace app {

struct LineModel {
  std::string ip;
  std::string code;
  std::optional<std::string> ping;
  std::string country;
  std::string city;
  std::optional<std::string> isp;
  std::string sn;
  std::string server;
  std::optional<std::string> postal;
  std::string state;
  std::string forward;  // upstream SOCKS5 host:port
  std::optional<std::int64_t> isp_type;
  std::optional<std::string> operator_;  // key "operator"
  std::optional<std::string> pool_tag;
  std::optional<std::string> domain;
  std::optional<std::string> domain2;
  std::optional<std::int64_t> expireTime;  // Unix seconds, static lines only

  static JsonResult<LineModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
