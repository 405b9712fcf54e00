/*
 * Writes the filter tree of countries, states and cities as JSON. The models go one way, from the
 * application outwards, so they get a writer and no reader.
 */
#include "pages/home/model/TodayListApiFiltrateModels.h"

#include "common/JsonFields.h"

namespace app {
namespace {

constexpr std::tuple kFiltrateStateFields{
    field("state", &TodayListApiFiltrateStateModel::state),
    field("city", &TodayListApiFiltrateStateModel::city),
};

// The constructor leaves allStates and allCities empty; whoever builds the model fills them before
// writing.
constexpr std::tuple kFiltrateCountryFields{
    field("country", &TodayListApiFiltrateModel::country),
    field("state", &TodayListApiFiltrateModel::state),
    field("isp", &TodayListApiFiltrateModel::isp),
    field("allStates", &TodayListApiFiltrateModel::allStates),
    field("allCities", &TodayListApiFiltrateModel::allCities),
};

}  // namespace

APP_JSON_WRITER(TodayListApiFiltrateStateModel, kFiltrateStateFields)
APP_JSON_WRITER(TodayListApiFiltrateModel, kFiltrateCountryFields)

}  // namespace app
