#pragma once
// The message centre: the user's messages and the service's notices.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/JsonResult.h"

namespace app {

struct NoticeModel {
  std::int64_t id = 0;  // sent when marking read or deleting
  std::string title;
  std::string brief;
  std::string content;  // HTML
  std::string create_time;
  std::int64_t show_type = 0;  // 1 or more: may be shown as the important notice
  std::int64_t is_read = 0;    // 0 while unread

  static JsonResult<NoticeModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct NoticeListModel {
  std::optional<std::vector<NoticeModel>> msg;
  std::optional<std::vector<NoticeModel>> notice;

  static JsonResult<NoticeListModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
