#pragma once
// One profile of an anti-detect browser (BitBrowser or AdsPower), also the element of the
// stored open list "fingerprintBrowser_open_list".
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "common/JsonResult.h"

namespace app {

struct FingerprintBrowserModel {
  // 1 BitBrowser, 2 AdsPower. The browsers' replies lack it: the profile-list readers set it.
  std::optional<std::int64_t> type;
  std::optional<std::string> id;  // BitBrowser profile
  std::optional<std::int64_t> seq;
  std::optional<std::string> groupName;
  std::optional<std::string> name;
  std::optional<std::int64_t> port;
  std::optional<std::string> remark;
  std::optional<std::string> user_id;  // AdsPower profile
  std::optional<std::string> group_name;
  std::optional<std::string> serial_number;

  bool isOpened = false;  // local: the profile is already in the stored open list

  static JsonResult<FingerprintBrowserModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
