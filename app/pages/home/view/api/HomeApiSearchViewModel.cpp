/*
 * Keeps the today-list filter in step as the user picks from it: a choice goes into the view's
 * values first, then the option lists on the home controller are replaced to match. Choosing a
 * country also stores its state entries in todayApiStateModels, and a later choice of state looks
 * there first for its cities. The two static helpers, for the IP count and for the typed search,
 * touch no shared state.
 */
#include "pages/home/view/api/HomeApiSearchViewModel.h"

#include <algorithm>
#include <charconv>

#include "pages/home/controller/HomePageController.h"
#include "utils/PlainText.h"

namespace app {

void HomeApiSearchViewModel::chooseCountry(const std::string& country) {
  // Cleared before the country is set, so a watcher of countryValue finds no state, city or ISP of
  // the previous country beside the new one.
  values_.stateValue.set(std::nullopt);
  values_.cityValue.set(std::nullopt);
  values_.ispValue.set(std::nullopt);
  values_.countryValue.set(country);
  const auto& models = home_.todayApiFiltrateModels;
  const auto found = std::find_if(models.begin(), models.end(),
                                  [&](const TodayListApiFiltrateModel& m) { return m.country == country; });
  home_.todayApiStateModels = found == models.end() ? std::vector<TodayListApiFiltrateStateModel>{} : found->state;
  std::vector<std::string> states, cities;
  for (const auto& entry : home_.todayApiStateModels) {
    states.push_back(entry.state);
    // Cities are joined as they come: a name held by two states is listed twice.
    cities.insert(cities.end(), entry.city.begin(), entry.city.end());
  }
  home_.todayApiStates.set(std::move(states));
  home_.todayApiCities.set(std::move(cities));
  home_.todayApiIsps.set(found == models.end() ? std::vector<std::string>{} : found->isp);
}

// A state chosen before any country has no country's entries to look in: its cities are then
// those of the first country that holds it, rather than none at all.
void HomeApiSearchViewModel::chooseState(const std::string& state) {
  values_.stateValue.set(state);
  values_.cityValue.set(std::nullopt);
  const auto holding = [&](const TodayListApiFiltrateStateModel& entry) { return entry.state == state; };
  const auto& chosen = home_.todayApiStateModels;
  if (const auto found = std::find_if(chosen.begin(), chosen.end(), holding); found != chosen.end()) {
    home_.todayApiCities.set(found->city);
    return;
  }
  // With a country chosen, a state it does not hold gets no cities rather than those of another
  // country.
  if (values_.countryValue()) {
    home_.todayApiCities.set({});
    return;
  }
  for (const auto& country : home_.todayApiFiltrateModels) {
    if (const auto found = std::find_if(country.state.begin(), country.state.end(), holding);
        found != country.state.end()) {
      home_.todayApiCities.set(found->city);
      return;
    }
  }
  home_.todayApiCities.set({});
}

std::int64_t HomeApiSearchViewModel::ipCountFromText(const std::string& digits) {
  std::int64_t count = 0;
  const char* end = digits.data() + digits.size();
  const auto [used, error] = std::from_chars(digits.data(), end, count);
  // from_chars stops at the first character it cannot use, so the test on used turns "12a" into 1,
  // not 12. "-5" also gives 1, while "0" stays 0.
  if (digits.empty() || error != std::errc() || used != end || count < 0) return 1;
  return count;
}

std::vector<std::string> HomeApiSearchViewModel::matching(const std::vector<std::string>& options,
                                                          const std::string& typed) {
  if (typed.empty()) return options;
  const std::string needle = caseFolded(typed);
  std::vector<std::string> kept;
  std::copy_if(options.begin(), options.end(), std::back_inserter(kept),
               [&](const std::string& option) { return holdsFolded(option, needle); });
  return kept;
}

}  // namespace app
