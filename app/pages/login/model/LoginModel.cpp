/*
 * Ties the JSON keys of the login reply to the members of the four structs. Each table pairs a key
 * with a member pointer, and the macro lines at the end join a struct to its table. Row order is
 * also writing order, and the tests compare whole texts, so moving a row changes the output. The
 * member's type decides what may be absent: std::optional accepts a missing or null key, a plain
 * member fails on either.
 */
#include "pages/login/model/LoginModel.h"

#include "common/JsonFields.h"

namespace app {
namespace {

constexpr std::tuple kLoginInfoFields{
    field("areas", &LoginInfoModel::areas),
    field("email", &LoginInfoModel::email),
    field("ip_nums", &LoginInfoModel::ip_nums),
    field("level", &LoginInfoModel::level),
    field("username", &LoginInfoModel::username),
    field("uid", &LoginInfoModel::uid),
    field("pwd", &LoginInfoModel::pwd),
    field("total_money", &LoginInfoModel::total_money),
    field("all_balance", &LoginInfoModel::all_balance),
    field("google_auth", &LoginInfoModel::google_auth),
    field("google_bind_url", &LoginInfoModel::google_bind_url),
    field("return_ip", &LoginInfoModel::return_ip),
    field("return_ip_detail", &LoginInfoModel::return_ip_detail),
};

constexpr std::tuple kLoginAuthInfoFields{
    field("is_open", &LoginAuthInfoModel::is_open),
    field("cate", &LoginAuthInfoModel::cate),
    field("info", &LoginAuthInfoModel::info),
};

// "static" is a C++ keyword, so only the member has the trailing underscore; the key must stay
// without it.
constexpr std::tuple kPayUrlFields{
    field("isp", &PayUrlModel::isp),
    field("static", &PayUrlModel::static_),
    field("agent", &PayUrlModel::agent),
    field("flow", &PayUrlModel::flow),
};

// Nested structs are read through their own tables, and an error inside one carries the path, as
// in "info.uid: null".
constexpr std::tuple kLoginFields{
    field("info", &LoginModel::info),
    field("inviter_url", &LoginModel::inviter_url),
    field("ip", &LoginModel::ip),
    field("pay_desk_url", &LoginModel::pay_desk_url),
    field("s", &LoginModel::s),
    field("session_id", &LoginModel::session_id),
    field("pay_url", &LoginModel::pay_url),
    field("auth_info", &LoginModel::auth_info),
    field("is_child", &LoginModel::is_child),
};

}  // namespace

APP_JSON_READER_WRITER(LoginInfoModel, kLoginInfoFields)
APP_JSON_READER_WRITER(LoginAuthInfoModel, kLoginAuthInfoFields)
APP_JSON_READER_WRITER(PayUrlModel, kPayUrlFields)
APP_JSON_READER_WRITER(LoginModel, kLoginFields)

}  // namespace app
