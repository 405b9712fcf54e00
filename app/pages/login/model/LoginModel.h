#pragma once
// The signed-in session and its parts, as the PC API sends them and as "LoginModel" stores them.
// The signed-out state is a default LoginModel (every field empty), never a missing one.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "common/JsonResult.h"

namespace app {

struct LoginInfoModel {
  std::string areas;
  std::string email;
  std::int64_t ip_nums = 0;
  std::int64_t level = 0;
  std::string username;
  std::int64_t uid = 0;
  std::string pwd;  // the proxy password as brindle text
  double total_money = 0.0;
  std::optional<std::int64_t> all_balance;
  std::int64_t google_auth = 0;
  std::string google_bind_url;
  std::int64_t return_ip = 0;
  std::string return_ip_detail;

  static JsonResult<LoginInfoModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct LoginAuthInfoModel {
  std::int64_t is_open = 0;  // 1 when the second sign-in step is required
  std::string cate;          // "google_auth" or "email"
  std::string info;

  static JsonResult<LoginAuthInfoModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct PayUrlModel {
  std::string isp;
  // Key "static". Accounts without static IPs get a reply without it, which must still sign in.
  std::optional<std::string> static_;
  std::string agent;
  std::string flow;

  static JsonResult<PayUrlModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct LoginModel {
  std::optional<LoginInfoModel> info;
  std::optional<std::string> inviter_url;
  std::optional<std::string> ip;
  std::optional<std::string> pay_desk_url;
  std::optional<std::string> s;
  std::optional<std::string> session_id;
  std::optional<PayUrlModel> pay_url;
  std::optional<LoginAuthInfoModel> auth_info;
  std::optional<std::int64_t> is_child;  // 1 for a sub-account; empty counts as not one

  static JsonResult<LoginModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
