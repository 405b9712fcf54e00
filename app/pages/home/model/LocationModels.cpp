/*
 * Reads the location documents into models, and gives the single models their reader and writer
 * from key tables. The area document is a list of countries, whereas the ISP and zip documents are
 * objects keyed by country code and share one template. Errors return at once, before a partly
 * filled list can reach the caller.
 */
#include "pages/home/model/LocationModels.h"

#include "common/JsonFields.h"

namespace app {
namespace {

constexpr std::tuple kCityFields{field("code", &CityModel::code)};

constexpr std::tuple kStateFields{
    field("code", &StateModel::code),
    field("citys", &StateModel::citys),
};

constexpr std::tuple kCountryFields{
    field("code", &CountryModel::code),
    field("states", &CountryModel::states),
};

constexpr std::tuple kIspFields{field("name", &IspModel::name)};
constexpr std::tuple kPostalFields{field("name", &PostalModel::name)};

}  // namespace

APP_JSON_READER_WRITER(CityModel, kCityFields)
APP_JSON_READER_WRITER(StateModel, kStateFields)
APP_JSON_READER_WRITER(CountryModel, kCountryFields)
APP_JSON_READER_WRITER(IspModel, kIspFields)
APP_JSON_READER_WRITER(PostalModel, kPostalFields)

namespace {

// Turns each member of the object into a pair of country code and model list; a country with an
// empty list keeps its pair.
template <class M>
JsonResult<CountryLists<M>> readCountryLists(const boost::json::value& document) {
  const auto* object = document.if_object();
  // The path is empty because the fault is in the document itself, not in a member.
  if (!object) return JsonError{"", "expected an object of country codes"};
  CountryLists<M> lists;
  lists.reserve(object->size());
  for (const auto& [code, value] : *object) {
    const auto* array = value.if_array();
    if (!array) return JsonError{std::string(code), "expected a list"};
    auto models = readModelArray<M>(*array);
    // The inner error names a place within one country's list; the code is added so that the
    // message tells which country.
    if (!models) return jsonfields::nestError(code, models.error());
    lists.emplace_back(std::string(code), std::move(*models));
  }
  return lists;
}

}  // namespace

JsonResult<std::vector<CountryModel>> readAreaList(const boost::json::value& document) {
  const auto* array = document.if_array();
  if (!array) return JsonError{"", "expected a list of countries"};
  return readModelArray<CountryModel>(*array);
}

JsonResult<IspCountries> readIspList(const boost::json::value& document) { return readCountryLists<IspModel>(document); }

JsonResult<PostalCountries> readPostalList(const boost::json::value& document) {
  return readCountryLists<PostalModel>(document);
}

}  // namespace app
