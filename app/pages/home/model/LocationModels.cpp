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

}  // namespace app
