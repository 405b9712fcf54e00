#pragma once
// One selectable language of the service's list; the chosen one is stored as "LanguageModel".
#include <boost/json/object.hpp>

#include <string>

#include "common/JsonResult.h"

namespace app {

struct SettingLanguageModel {
  std::string img;
  std::string name;
  std::string code;  // sent as the request header "lang"
  std::string url;

  bool isSelected = false;  // local: marked as chosen in the language dialog

  static JsonResult<SettingLanguageModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
