/*
 * Keeps the chosen filters, derives the option lists from them and builds the extraction link.
 * Each level has a base list (all...Models_) and a shown list: the update methods replace both,
 * while the search methods narrow the shown one from the base. The select methods of the location
 * cascade end in updateApiURL(), which reads the filter texts, so they set those texts first. The
 * static-IP choices run separately: they go to the file store and to the static pages' hooks,
 * which can be null and are tested before use.
 */
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"

#include <algorithm>
#include <tuple>

#include "common/KeyValueFile.h"
#include "pages/home/controller/StaticPagesHooks.h"
#include "utils/Logger.h"
#include "utils/Macro.h"
#include "utils/WebAddress.h"
#include "utils/store/FileStoreKeys.h"
#include "utils/store/PreferenceKeys.h"
#include "utils/store/PreferencesStore.h"
#include "utils/PlainText.h"

namespace app {
namespace {

// The entries of full whose key contains the text, ignoring case; the whole list for "".
template <class M, class Key>
std::vector<M> narrowed(const std::vector<M>& full, const std::string& text, Key key) {
  // The result is built afresh from the full list, so deleting a typed letter brings back the
  // entries it had removed.
  if (text.empty()) return full;
  const std::string folded = caseFolded(text);
  std::vector<M> kept;
  std::copy_if(full.begin(), full.end(), std::back_inserter(kept),
               [&](const M& entry) { return holdsFolded(key(entry), folded); });
  return kept;
}

std::vector<CityModel> citiesOf(const CountryModel& country) {
  std::vector<CityModel> cities;
  for (const auto& state : country.states) cities.insert(cities.end(), state.citys.begin(), state.citys.end());
  return cities;
}

// No country: every country's list in document order, duplicates kept; a country that is a
// member: its list; any other country: nothing.
template <class M>
std::vector<M> listsFor(const CountryLists<M>& lists, const std::optional<std::string>& country) {
  if (country) {
    const auto* list = listOf(lists, *country);
    return list ? *list : std::vector<M>{};
  }
  // Without a country, an entry listed under two countries appears twice, once for each.
  std::vector<M> all;
  for (const auto& [code, list] : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) { return caseFolded(a) == caseFolded(b); }

std::string orAll(const std::string& text) { return text.empty() ? "all" : text; }

std::optional<std::string> machineAddress() {
  const auto found = getDeviceIP();
  if (!found.address || found.address->isEmpty()) return std::nullopt;
  return found.address->toStdString();
}

}  // namespace

const std::vector<std::string>& HomeSearchViewModel::staticIpTypes() {
  static const std::vector<std::string> types = {"单ISP", "双ISP", "本地主流运营商ISP"};
  return types;
}

// The three stores are held by reference and must outlive this object. The address source starts
// as machineAddress() and is asked again at each link update, so a changed address shows up in the
// next link.
HomeSearchViewModel::HomeSearchViewModel(PreferencesStore& preferences, LocalStorage& storage, KeyValueFile& fileStore,
                                         StaticPages staticPages)
    : preferences_(preferences),
      storage_(storage),
      fileStore_(fileStore),
      staticPages_(std::move(staticPages)),
      deviceAddress_(machineAddress) {}

// ---- the cascade ----

void HomeSearchViewModel::selectCountry(const std::string& code) {
  // The lower lists are computed from code itself, not from countryController, so they are in
  // place before observers of the filter texts hear of the new country. The empty text counts as a
  // country here, not as "no country".
  updateStates(code);
  updateCities(code);
  updateIsps(code);
  updatePostals(code);
  showCountrySearch.set(false);
  countryController.set(code);
  // The lower choices belonged to the previous country; left in place, they would go into the link
  // beside a country that may not have them.
  stateController.set("");
  cityController.set("");
  ispController.set("");
  zipController.set("");
  updateApiURL();
}

void HomeSearchViewModel::selectState(const std::string& code) {
  std::string country = countryController();
  // With no country chosen, the first country in the full list that has this state code is taken.
  // The country then goes to updateCities() as present even if it is empty, which gives an empty
  // city list rather than a search by state alone.
  if (country.empty()) country = getCountry(code);
  updateCities(country, code);
  showStateSearch.set(false);
  stateController.set(code);
  countryController.set(country);
  // Only the city is cleared: the ISP and zip choices do not hang on the state.
  cityController.set("");
  updateApiURL();
}

// A city name recurs across states (Columbus, Ohio and Columbus, Georgia): a city chosen in
// the chosen state keeps that state; otherwise the first state that holds it is taken.
void HomeSearchViewModel::selectCity(const std::string& code) {
  // This reads the chosen country and state, so it has to run before the setters below overwrite
  // them. With Georgia chosen, Columbus stays in Georgia; with no state chosen, the pair comes
  // back empty and the full list is searched from its start. If no state there holds the city,
  // country and state both become empty.
  auto [country, state] = chosenStateHolding(code);
  if (state.empty()) std::tie(country, state) = getCountryAndState(code);
  showCitySearch.set(false);
  cityController.set(code);
  countryController.set(country);
  stateController.set(state);
  updateApiURL();
}

void HomeSearchViewModel::selectIsp(const std::string& name) {
  showIspSearch.set(false);
  ispController.set(name);
  updateApiURL();
}

void HomeSearchViewModel::selectPostal(const std::string& name) {
  showPostalSearch.set(false);
  zipController.set(name);
  updateApiURL();
}

// Looks in the shown countries, so one removed by the limit or by typed text is not found. The
// pointer goes into the list that countryModels holds; use it before that list is set again.
const CountryModel* HomeSearchViewModel::shownCountry(const std::string& code) const {
  const auto& shown = countryModels();
  const auto found = std::find_if(shown.begin(), shown.end(), [&](const CountryModel& c) { return c.code == code; });
  return found == shown.end() ? nullptr : &*found;
}

// No argument gathers the states of the shown countries in order; a country that is not shown
// gives an empty list.
void HomeSearchViewModel::updateStates(const std::optional<std::string>& country) {
  std::vector<StateModel> states;
  if (!country) {
    for (const auto& shown : countryModels()) states.insert(states.end(), shown.states.begin(), shown.states.end());
  } else if (const auto* shown = shownCountry(*country)) {
    states = shown->states;
  }
  setAllStateModels(std::move(states));
}

// There are four cases. Country and state: that state's cities. Country alone: the cities of its
// states. State alone: the first shown country with that code supplies them. Neither: the cities
// of the shown countries, one after another. A code that is not found leaves the list empty.
void HomeSearchViewModel::updateCities(const std::optional<std::string>& country,
                                       const std::optional<std::string>& state) {
  std::vector<CityModel> cities;
  if (country) {
    if (const auto* shown = shownCountry(*country)) {
      if (!state) {
        cities = citiesOf(*shown);
      } else {
        const auto& states = shown->states;
        const auto found = std::find_if(states.begin(), states.end(), [&](const StateModel& s) { return s.code == *state; });
        if (found != states.end()) cities = found->citys;
      }
    }
  } else if (state) {
    for (const auto& shown : countryModels()) {
      const auto& states = shown.states;
      const auto found = std::find_if(states.begin(), states.end(), [&](const StateModel& s) { return s.code == *state; });
      if (found == states.end()) continue;
      cities = found->citys;
      // State codes can recur in other countries; without the break a later match would replace
      // the first.
      break;
    }
  } else {
    for (const auto& shown : countryModels()) {
      const auto more = citiesOf(shown);
      cities.insert(cities.end(), more.begin(), more.end());
    }
  }
  setAllCityModels(std::move(cities));
}

void HomeSearchViewModel::updateIsps(const std::optional<std::string>& country) {
  // The source is the loaded ISP lists, not countryModels, so the country limit has no effect
  // here.
  setAllIspModels(listsFor(allIspCountries_, country));
}

void HomeSearchViewModel::updatePostals(const std::optional<std::string>& country) {
  setAllPostalModels(listsFor(allPostalCountries_, country));
}

std::pair<std::string, std::string> HomeSearchViewModel::getCountryAndState(const std::string& city) const {
  for (const auto& country : allCountryModels_) {
    for (const auto& state : country.states) {
      for (const auto& each : state.citys) {
        if (each.code == city) return {country.code, state.code};
      }
    }
  }
  return {"", ""};
}

std::pair<std::string, std::string> HomeSearchViewModel::chosenStateHolding(const std::string& city) const {
  const std::string& chosenCountry = countryController();
  const std::string& chosenState = stateController();
  if (chosenState.empty()) return {"", ""};
  for (const auto& country : allCountryModels_) {
    // An empty country matches any, so a state chosen alone is still found. The loops go on after
    // a state that lacks the city, since another country may use the same state code.
    if (!chosenCountry.empty() && country.code != chosenCountry) continue;
    for (const auto& state : country.states) {
      if (state.code != chosenState) continue;
      for (const auto& each : state.citys) {
        if (each.code == city) return {country.code, state.code};
      }
    }
  }
  return {"", ""};
}

std::string HomeSearchViewModel::getCountry(const std::string& state) const {
  for (const auto& country : allCountryModels_) {
    for (const auto& each : country.states) {
      if (each.code == state) return country.code;
    }
  }
  return "";
}

// ---- type-to-search ----

void HomeSearchViewModel::searchCountry(const std::string& text) {
  // Typed text is matched against the full list, not the limited one, and leaves the state, city,
  // ISP and zip lists as they are.
  if (!text.empty()) {
    countryModels.set(narrowed(allCountryModels_, text, [](const CountryModel& c) { return c.code; }));
    return;
  }
  const std::string limit = preferences_.textValue(prefs::kLimitCountry).value_or("");
  if (limit.empty()) {
    // countryModels is set first because updateStates() and updateCities() read it; the other way
    // round they would gather from the previous list.
    countryModels.set(allCountryModels_);
    updateStates();
    updateCities();
    updateIsps();
    updatePostals();
    return;
  }
  // The settings page stores the limit normalised; pieces are taken as they stand, and a
  // repeated piece shows its country again.
  std::vector<CountryModel> limited;
  std::size_t start = 0;
  // For "us,gb" the pieces start at 0 and 3, and the next start, 6, is past the size 5 and ends
  // the loop. The <= admits a start equal to the size, so a trailing comma gives one last empty
  // piece.
  while (start <= limit.size()) {
    const std::size_t comma = std::min(limit.find(',', start), limit.size());
    const std::string piece = limit.substr(start, comma - start);
    const auto found = std::find_if(allCountryModels_.begin(), allCountryModels_.end(),
                                    [&](const CountryModel& c) { return equalsIgnoringCase(c.code, piece); });
    // A piece that names no loaded country is skipped; if none matches, the country, state and
    // city lists all end up empty.
    if (found != allCountryModels_.end()) limited.push_back(*found);
    start = comma + 1;
  }
  countryModels.set(std::move(limited));
  updateStates();
  updateCities();
}

void HomeSearchViewModel::searchState(const std::string& text) {
  stateModels.set(narrowed(allStateModels_, text, [](const StateModel& s) { return s.code; }));
  // Clearing the text also resets the cities to those of the shown countries, whichever state or
  // country is chosen.
  if (text.empty()) updateCities();
}

void HomeSearchViewModel::searchCity(const std::string& text) {
  cityModels.set(narrowed(allCityModels_, text, [](const CityModel& c) { return c.code; }));
}

void HomeSearchViewModel::searchIsp(const std::string& text) {
  ispModels.set(narrowed(allIspModels_, text, [](const IspModel& i) { return i.name; }));
}

void HomeSearchViewModel::searchPostal(const std::string& text) {
  postalModels.set(narrowed(allPostalModels_, text, [](const PostalModel& p) { return p.name; }));
}

// ---- the loaded option lists ----

void HomeSearchViewModel::setAllCountryModels(std::vector<CountryModel> countries) {
  // The full list is shown at first; the stored country limit takes effect when searchCountry("")
  // is called.
  allCountryModels_ = std::move(countries);
  countryModels.set(allCountryModels_);
  updateStates();
  updateCities();
}

void HomeSearchViewModel::setAllIspCountries(IspCountries lists) {
  allIspCountries_ = std::move(lists);
  updateIsps();
}

void HomeSearchViewModel::setAllPostalCountries(PostalCountries lists) {
  allPostalCountries_ = std::move(lists);
  updatePostals();
}

void HomeSearchViewModel::setAllStateModels(std::vector<StateModel> states) {
  // Base and shown list are replaced together, so narrowing by earlier typed text is dropped. The
  // other three setters below do the same for their level.
  allStateModels_ = std::move(states);
  stateModels.set(allStateModels_);
}

void HomeSearchViewModel::setAllCityModels(std::vector<CityModel> cities) {
  allCityModels_ = std::move(cities);
  cityModels.set(allCityModels_);
}

void HomeSearchViewModel::setAllIspModels(std::vector<IspModel> isps) {
  allIspModels_ = std::move(isps);
  ispModels.set(allIspModels_);
}

void HomeSearchViewModel::setAllPostalModels(std::vector<PostalModel> postals) {
  allPostalModels_ = std::move(postals);
  postalModels.set(allPostalModels_);
}

// ---- the extraction link ----

int HomeSearchViewModel::apiPort() const {
  // A function that was not set counts as 0, like an engine that is not running, and the typed
  // port is tried next.
  if (const int running = engineApiPort_ ? engineApiPort_() : 0; running > 0) return running;
  const std::string& text = apiPortController();
  try {
    std::size_t used = 0;
    const int port = std::stoi(text, &used);
    // std::stoi stops at the first character that is no digit, so "9050x" reads as 9050 with used
    // = 4 against a size of 5 and is refused. An empty text or a number too large for int throws;
    // these cases and 70000 all end at 9049.
    if (used == text.size() && port >= 1 && port <= 65535) return port;
  } catch (const std::exception&) {
  }
  return kLocalApiPort;
}

int HomeSearchViewModel::linkBindPort() const {
  const int first = firstRangePort_ ? firstRangePort_() : 0;
  return first > 0 ? first : kDefaultBindPort;
}

void HomeSearchViewModel::updateApiURL() {
  // An empty filter is sent as "all", while the start and end of the IP range stay empty when they
  // are not set.
  const std::string country = orAll(countryController()), state = orAll(stateController()),
                    city = orAll(cityController()), isp = orAll(ispController()), zip = orAll(zipController());
  const std::string start = startIpController(), end = endIpController();
  // These keep the values before percent-encoding, and are set ahead of the link so that an
  // observer of the link finds them matching it.
  lastApiValues.country.set(country);
  lastApiValues.state.set(state);
  lastApiValues.city.set(city);
  lastApiValues.isp.set(isp);
  lastApiValues.zip.set(zip);
  lastApiValues.start.set(start);
  lastApiValues.end.set(end);
  // Without an address of its own the machine still reaches its engine on loopback.
  const std::string host = deviceAddress_().value_or("127.0.0.1");
  // Two ports go in: apiPort() is where the request is sent, and the port parameter is the one
  // linkBindPort() gives for the draw. Encoding keeps a "&" or "=" inside a name from being read
  // as part of the query.
  apiUrlController.set("http://" + host + ":" + std::to_string(apiPort()) + "/v1/ips?num=1&country=" +
                       percentEncoded(country) + "&state=" + percentEncoded(state) + "&city=" + percentEncoded(city) +
                       "&zip=" + percentEncoded(zip) + "&t=txt&port=" + std::to_string(linkBindPort()) +
                       "&isp=" + percentEncoded(isp) + "&start=" +
                       percentEncoded(start) + "&end=" + percentEncoded(end));
}

// ---- the static pages' choices ----

std::shared_ptr<StaticPagesHooks> HomeSearchViewModel::staticPages() const {
  // Callers keep the returned pointer for the length of their work, so the hooks stay alive
  // between their calls.
  return staticPages_ ? staticPages_() : nullptr;
}

void HomeSearchViewModel::restoreStaticIpType(const std::string& defaultText) {
  const std::string text = fileStore_.text(filekeys::kStaticIpType).value_or(defaultText);
  staticIpTypeController.set(text);
  selectedStaticIpType.set(text);
  const auto* index = fileStore_.value(filekeys::kStaticIpTypeIndex);
  // Text and index are read separately, and each has its own fallback. An index that is absent or
  // not stored as a signed integer becomes 2, the second type counting from 1.
  staticIpTypeIndex = index && index->is_int64() ? static_cast<int>(index->as_int64()) : 2;
}

void HomeSearchViewModel::chooseStaticIpType(int index, const std::string& text) {
  staticIpTypeController.set(text);
  selectedStaticIpType.set(text);
  // Rows count from 0 and types from 1, so row 0 becomes type 1. This changes the state in memory;
  // storeStaticIpType() writes the same pair to the file.
  staticIpTypeIndex = index + 1;
}

void HomeSearchViewModel::storeStaticIpType(int index, const std::string& text) {
  fileStore_.setValue(filekeys::kStaticIpType, boost::json::value(text));
  fileStore_.setValue(filekeys::kStaticIpTypeIndex, boost::json::value(index + 1));
  // A failed save is only logged; the choice still holds for the current run.
  if (const auto error = fileStore_.save()) {
    Logger::write(QStringLiteral("static-IP type not stored (%1)").arg(*error), true);
  }
}

std::string HomeSearchViewModel::staticIpTypeKey(std::int64_t ispType) {
  const auto& types = staticIpTypes();
  // The check comes before the subtraction and the unsigned cast: 0 would otherwise turn into a
  // huge index. Type 3 reads types[2], and 4 gives "".
  if (ispType < 1 || ispType > static_cast<std::int64_t>(types.size())) return "";
  return types[static_cast<std::size_t>(ispType - 1)];
}

void HomeSearchViewModel::pointAtStaticPackage(const std::string& country, const std::string& pakName, int ispType,
                                               const std::string& typeText) {
  // The texts are set directly rather than through selectLongCountry(), which would choose a
  // package by itself and send requests.
  longCountryController.set(country);
  longValidityController.set(pakName);
  staticIpTypeController.set(typeText);
  staticIpTypeIndex = ispType;
  // storeStaticIpType() adds 1 to its index, so type 3 is passed as 2 and stored as 3 again.
  storeStaticIpType(ispType - 1, typeText);
}

void HomeSearchViewModel::selectLongIspType(int index, const std::string& text) {
  showLongIspTypeSearch.set(false);
  chooseStaticIpType(index, text);
  storeStaticIpType(index, text);
  const auto pages = staticPages();
  if (pages) {
    pages->getStaticListRequest();
    pages->getStaticUsedListRequest({});
  }
  // Cleared before the area request below, because its handler takes an empty country to mean that
  // none has been picked since.
  longCountryController.set("");
  longValidityController.set("");
  if (!pages) return;
  // The handler uses this object, so the model has to be alive when it runs.
  pages->getStaticIpInfoRequest(staticIpTypeIndex, [this](const StaticIpAreaInfoModel& info) {
    if (longCountryController().empty() && info.lists) {
      const auto& lists = *info.lists;
      // The first country with a balance wins: with balances 0, 3 and 5 it is the second. If none
      // has one, the country stays empty.
      const auto first = std::find_if(lists.begin(), lists.end(), [](const StaticIpInfoModel& c) { return c.balance > 0; });
      if (first != lists.end() && !first->country.empty()) selectLongCountry(first->country);
    }
    // The hooks are fetched again instead of being captured, since they may be gone by the time
    // the reply comes, and a captured pointer would keep them alive.
    if (const auto again = staticPages()) again->setLongValidityBalance();
  });
}

void HomeSearchViewModel::selectLongUsedIspType(int index, const std::string& text) {
  showLongUsedIspTypeSearch.set(false);
  chooseStaticIpType(index, text);
  // Unlike selectLongIspType(), this leaves the chosen country and package alone and asks for no
  // area information.
  if (const auto pages = staticPages()) {
    pages->getStaticUsedListRequest({});
    pages->getStaticListRequest();
  }
  storeStaticIpType(index, text);
}

void HomeSearchViewModel::selectLongCountry(const std::string& code) {
  showLongCountrySearch.set(false);
  longCountryController.set(code);
  // The old package belonged to the previous country. If there are no hooks or no packages, the
  // name stays empty.
  longValidityController.set("");
  const auto pages = staticPages();
  if (!pages) return;
  pages->getStaticListRequest();
  const auto packages = pages->getValidityModels();
  if (packages.empty()) return;
  // A package with a balance comes first, then one marked is_top, then simply the first. With
  // balances 0, 0 and 4 the third is chosen even if the first is marked is_top.
  auto chosen = std::find_if(packages.begin(), packages.end(), [](const auto& p) { return p.balance > 0; });
  if (chosen == packages.end()) {
    chosen = std::find_if(packages.begin(), packages.end(), [](const auto& p) { return p.is_top == 1; });
  }
  if (chosen == packages.end()) chosen = packages.begin();
  selectLongValidity(*chosen);
}

void HomeSearchViewModel::selectLongValidity(const StaticIpInfoListModel& package) {
  showLongValiditySearch.set(false);
  longValidityController.set(package.pak_name);
  const auto pages = staticPages();
  if (!pages) return;
  pages->setLongValidityBalance();
  // A package with nothing left is still shown as chosen, but no request is sent for it.
  if (package.balance > 0) pages->userSetStaticRequest(package.id);
}

}  // namespace app
