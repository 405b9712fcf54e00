// The options of the API page's today-list filters, from the stored today list and the port
// range in effect.
#include <algorithm>
#include <charconv>
#include <optional>

#include "utils/store/AppStores.h"
#include "utils/store/LocalStorage.h"
#include "pages/home/controller/HomePageController.h"
#include "utils/Logger.h"
#include "utils/PlainText.h"

namespace app {
namespace {

// The search is linear and keeps the order of first appearance, so the options follow the order of
// the stored rows.
void addDistinct(std::vector<std::string>& list, const std::string& text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

// Every port of the range as text; nothing when either end is not a whole number.
std::optional<std::vector<std::string>> portTexts(const std::string& begin, const std::string& end) {
  const auto first = wholeNumber(begin), last = wholeNumber(end);
  if (!first || !last) return std::nullopt;
  std::vector<std::string> ports;
  // Both ends are included: "10000" to "10002" gives three texts. A begin above the end gives an
  // empty list, which is not the same as nullopt.
  for (long long port = *first; port <= *last; ++port) ports.push_back(std::to_string(port));
  return ports;
}

}  // namespace

// One pass over the rows builds both a tree (country, its states, their cities) and flat lists of
// all states and cities. ISPs are gathered per country, not per state.
void HomePageController::todayListApiFiltrate() {
  std::vector<TodayListModel> rows;
  // A missing list is taken silently as no rows; a failed read is logged and then also treated as
  // no rows, so the country, state and city options end up empty in both cases.
  if (auto stored = stores_.localStorage().getTodayList(); stored && *stored) {
    rows = std::move(**stored);
  } else if (!stored) {
    Logger::write(QStringLiteral("stored today list unreadable (%1)").arg(QString::fromStdString(stored.error().describe())),
                  true);
  }
  std::vector<TodayListApiFiltrateModel> models;
  std::vector<std::string> allStates, allCities;
  for (const auto& row : rows) {
    auto country = std::find_if(models.begin(), models.end(),
                                [&](const TodayListApiFiltrateModel& m) { return m.country == row.country; });
    // insert may move the elements, so the iterator is taken anew from its result; the state below
    // is handled the same way.
    if (country == models.end()) country = models.insert(models.end(), {row.country, {}, {}});
    auto state = std::find_if(country->state.begin(), country->state.end(),
                              [&](const TodayListApiFiltrateStateModel& s) { return s.state == row.state; });
    if (state == country->state.end()) state = country->state.insert(country->state.end(), {row.state, {}});
    addDistinct(state->city, row.city);
    addDistinct(country->isp, row.isp);
    addDistinct(allStates, row.state);
    addDistinct(allCities, row.city);
  }
  std::vector<std::string> countries;
  for (const auto& model : models) countries.push_back(model.country);
  todayApiFiltrateModels = std::move(models);
  // These are copies because the sets below move the same lists away; the country names were
  // likewise read out before the models were moved.
  todayApiAllStates = allStates;
  todayApiAllCities = allCities;
  todayApiCountries.set(std::move(countries));
  todayApiStates.set(std::move(allStates));
  todayApiCities.set(std::move(allCities));
  // When an end of the range is not a whole number, the port options keep their earlier value.
  if (auto ports = portTexts(settingViewModel.beginPortInEffect(), settingViewModel.endPortInEffect())) {
    todayApiPorts.set(std::move(*ports));
  }
}

}  // namespace app
