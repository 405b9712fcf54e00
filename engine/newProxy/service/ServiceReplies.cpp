/*
 * Reads the service's JSON bodies into plain structs without reporting errors. parseObject yields
 * the root object, or an empty one when the body is unusable; the typed helpers then look members
 * up through member() and fall back to zero, an empty text or null. The readers therefore need no
 * error branch of their own.
 */
#include "newProxy/service/ServiceReplies.h"

#include <boost/beast/core/string.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine::service {

namespace json = boost::json;

namespace {

// The exact key wins; otherwise the first key that differs only in case.
const json::value* member(const json::object& object, std::string_view key) {
  if (const auto* exact = object.if_contains(key)) return exact;
  for (const auto& item : object) {
    if (boost::beast::iequals(item.key(), key)) return &item.value();
  }
  return nullptr;
}

// Accepts whole numbers in any JSON notation: 7 and 7.0 both give 7, while 7.5 and the text "7"
// give 0. Unsigned values above INT64_MAX are held at that limit.
std::int64_t integerOf(const json::object& object, std::string_view key) {
  const json::value* value = member(object, key);
  if (!value) return 0;
  if (value->is_int64()) return value->get_int64();
  if (value->is_uint64()) return static_cast<std::int64_t>(std::min<std::uint64_t>(value->get_uint64(), INT64_MAX));
  if (value->is_double()) {
    const double number = value->get_double();
    // Casting a double outside the int64 range is undefined, so the bound stays just below 2^63,
    // about 9.22e18.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18) {
      return static_cast<std::int64_t>(number);
    }
  }
  return 0;
}

// Texts, and integers written as their decimal text ("online": 0 still reads as offline).
std::string textOf(const json::object& object, std::string_view key) {
  const json::value* value = member(object, key);
  if (!value) return {};
  if (value->is_string()) return std::string(value->get_string());
  if (value->is_int64()) return std::to_string(value->get_int64());
  if (value->is_uint64()) return std::to_string(value->get_uint64());
  return {};
}

// The pointer refers into the parsed document, so the root object must outlive it; the readers
// keep root in a local for that reason.
const json::object* objectMember(const json::object& object, std::string_view key) {
  const json::value* value = member(object, key);
  return value ? value->if_object() : nullptr;
}

const json::array* arrayMember(const json::object& object, std::string_view key) {
  const json::value* value = member(object, key);
  return value ? value->if_array() : nullptr;
}

// The error_code overload keeps malformed input from throwing. Text after the JSON value is an
// error too, and then the whole body counts as empty.
json::object parseObject(std::string_view body) {
  boost::system::error_code ec;
  json::value value = json::parse(body, ec);
  if (ec || !value.is_object()) return {};
  return std::move(value.as_object());
}

IpInfo readIpInfo(const json::object& line) {
  IpInfo info;
  info.ip = textOf(line, "ip");
  info.country = textOf(line, "country");
  info.city = textOf(line, "city");
  info.isp = textOf(line, "isp");
  info.sn = textOf(line, "sn");
  info.server = textOf(line, "server");
  info.postal = textOf(line, "postal");
  info.state = textOf(line, "state");
  info.forward = textOf(line, "forward");
  info.online = textOf(line, "online");
  return info;
}

}  // namespace

UserIpRes readUserIpRes(std::string_view body) {
  const json::object root = parseObject(body);
  UserIpRes reply;
  reply.code = integerOf(root, "code");
  reply.msg = textOf(root, "msg");
  if (const json::object* data = objectMember(root, "data")) {
    reply.data.ip_num = integerOf(*data, "ip_num");
    reply.data.balance = integerOf(*data, "balance");
  }
  return reply;
}

IpListRes readIpListRes(std::string_view body) {
  const json::object root = parseObject(body);
  IpListRes reply;
  reply.code = integerOf(root, "code");
  reply.msg = textOf(root, "msg");
  if (const json::array* lines = arrayMember(root, "data")) {
    for (const auto& line : *lines) {
      // Elements that are not objects are skipped, so data can be shorter than the array:
      // [{"ip":"a"},5] gives one line.
      if (const json::object* object = line.if_object()) reply.data.push_back(readIpInfo(*object));
    }
  }
  return reply;
}

}  // namespace engine::service
