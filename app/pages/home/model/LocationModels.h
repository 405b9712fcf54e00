#pragma once
// The location option lists: countries with their states and cities (the area list), and per
// country code the ISP and zip lists.
#include <boost/json/object.hpp>

#include <string>
#include <vector>

#include "common/JsonResult.h"

namespace app {

struct CityModel {
  std::string code;  // the city, as shown and sent in filters

  static JsonResult<CityModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct StateModel {
  std::string code;  // the state, as shown and sent in filters
  std::vector<CityModel> citys;  // the list files spell the key so

  static JsonResult<StateModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct CountryModel {
  std::string code;  // as "US"
  std::vector<StateModel> states;

  static JsonResult<CountryModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

struct IspModel {
  std::string name;

  static JsonResult<IspModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

// Written exactly as an IspModel: the single key "name".
struct PostalModel {
  std::string name;  // the zip code

  static JsonResult<PostalModel> fromJson(const boost::json::object& object);
  boost::json::object toJson() const;
};

}  // namespace app
