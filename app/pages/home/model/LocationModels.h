#pragma once
// The location option lists: countries with their states and cities (the area list), and per
// country code the ISP and zip lists.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <string>
#include <utility>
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

// Per country code, in the order of the document's members (a map would sort them, and the
// option lists show the countries' lists one after another in document order).
template <class M>
using CountryLists = std::vector<std::pair<std::string, std::vector<M>>>;
using IspCountries = CountryLists<IspModel>;
using PostalCountries = CountryLists<PostalModel>;

// The three option-list documents, read whole: one entry that does not read makes the whole
// document unreadable, so a damaged list never replaces a good one piece by piece.
JsonResult<std::vector<CountryModel>> readAreaList(const boost::json::value& document);
JsonResult<IspCountries> readIspList(const boost::json::value& document);
JsonResult<PostalCountries> readPostalList(const boost::json::value& document);

// The first list stored under the code; null when the code is not a member.
template <class M>
const std::vector<M>* listOf(const CountryLists<M>& lists, const std::string& code) {
  for (const auto& [member, list] : lists) {
    if (member == code) return &list;
  }
  return nullptr;
}

}  // namespace app
