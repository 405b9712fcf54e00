/*
 * Runs the view model against a small fixed world of countries, ISPs and postal codes and checks
 * which options it shows, what it writes into the text fields and which link it builds. The
 * fixture opens real stores in a temporary home and hands the model a recorder in place of the
 * static IP pages, so a test can read back the order of the calls. A test sets texts or calls a
 * select, search or update method, then compares the shown names in order, repeats included.
 * Country limits and the device address are read by the model later on, so a test changes them
 * first and then makes the call that reads them. Table-driven tests share one model across their
 * cases, and so set again whatever the case depends on.
 */
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"

#include <gtest/gtest.h>

#include "common/KeyValueFile.h"
#include "pages/home/controller/StaticPagesHooks.h"
#include "utils/TestAlphabets.h"
#include "utils/store/PreferenceKeys.h"
#include "utils/store/StoreTestSupport.h"

namespace app {
namespace {

using testing::TemporaryHome;

// Both arguments are taken by value so their strings can be moved into the model. Cities keep the
// order given and a name passed twice stays twice.
StateModel state(std::string code, std::vector<std::string> cities) {
  StateModel model;
  model.code = std::move(code);
  for (auto& city : cities) model.citys.push_back(CityModel{std::move(city)});
  return model;
}

CountryModel country(std::string code, std::vector<StateModel> states) { return CountryModel{std::move(code), std::move(states)}; }

// Springfield lies in two US states; Manchester in a US state and in England.
std::vector<CountryModel> fixtureArea() {
  // The order carries meaning: a lookup that takes the first match finds Springfield in Illinois
  // before Missouri, and Manchester in New Hampshire before England. DE has no states, which gives
  // the tests a known country with nothing below it.
  return {country("US", {state("Illinois", {"Chicago", "Springfield"}), state("Missouri", {"Springfield", "Kansas City"}),
                         state("New Hampshire", {"Manchester"})}),
          country("GB", {state("England", {"London", "Manchester"})}),
          country("RU", {state("Moscow", {"Moscow"})}),
          country("DE", {})};
}

// Builds the per-country lists for ISPs or postal codes. M has to be constructible from one string
// in braces; the order of entries and names is kept, and the tests compare against that order.
template <class M>
CountryLists<M> lists(std::vector<std::pair<std::string, std::vector<std::string>>> entries) {
  CountryLists<M> result;
  for (auto& [code, names] : entries) {
    std::vector<M> models;
    for (auto& name : names) models.push_back(M{std::move(name)});
    result.emplace_back(std::move(code), std::move(models));
  }
  return result;
}

// Reduces a list of models to plain strings for comparison. The choice is made per type at compile
// time: a model with a code member, such as a state, gives its code, and any other gives its name,
// so one helper serves all five lists.
template <class M>
std::vector<std::string> codes(const std::vector<M>& models) {
  std::vector<std::string> result;
  for (const auto& model : models) {
    if constexpr (requires { model.code; }) result.push_back(model.code);
    else result.push_back(model.name);
  }
  return result;
}

using Names = std::vector<std::string>;

// Writes each call down as a short text, with the argument after a colon where it matters, so
// "set:8" means package 8 was made active. The request for the used list drops its callback, so
// that request never gets an answer here.
struct RecordingStaticPages : StaticPagesHooks {
  std::vector<std::string> calls;
  std::vector<StaticIpInfoListModel> packages;
  // Empty until an info request arrives, and replaced by the next one. A test has to trigger the
  // request before calling this, as calling an empty std::function throws.
  std::function<void(const StaticIpAreaInfoModel&)> pendingInfo;

  void getStaticUsedListRequest(std::function<void(const UsedList&)>) override { calls.push_back("used"); }
  void getStaticListRequest() override { calls.push_back("static"); }
  // Keeps the callback instead of running it, which lets a test look at the state between the
  // request and its reply.
  void getStaticIpInfoRequest(int ispType, std::function<void(const StaticIpAreaInfoModel&)> success) override {
    calls.push_back("info:" + std::to_string(ispType));
    pendingInfo = std::move(success);
  }
  std::vector<StaticIpInfoListModel> getValidityModels() override {
    calls.push_back("packages");
    return packages;
  }
  void setLongValidityBalance() override { calls.push_back("balance"); }
  void userSetStaticRequest(std::int64_t id) override { calls.push_back("set:" + std::to_string(id)); }
};

// Gives each test a fresh home, fresh stores and a model already loaded with the three lists. The
// accessors turn the model's current options into names.
class HomeSearchViewModelTest : public ::testing::Test {
 public:
  // The hooks pointer is built with an empty owner and the address of pages_, so it points at the
  // member without owning it. An owning pointer would try to delete a member of this object.
  HomeSearchViewModelTest()
      : stores_(testing::openStores(home_)),
        fileStore_(home_.path() + "/file_store.json"),
        model_(stores_->preferences(), stores_->localStorage(), fileStore_,
               [this] { return std::shared_ptr<StaticPagesHooks>(std::shared_ptr<StaticPagesHooks>(), &pages_); }) {
    // The address is read through the lambda at the time of use, so a test can change address_
    // after construction and see it in the next link.
    model_.setDeviceAddress([this] { return address_; });
    model_.setAllCountryModels(fixtureArea());
    model_.setAllIspCountries(lists<IspModel>({{"US", {"AT&T", "Comcast"}}, {"GB", {"BT", "Comcast"}}}));
    model_.setAllPostalCountries(lists<PostalModel>({{"US", {"60601", "64101"}}, {"GB", {"EC1A 1BB"}}}));
  }

  // Writes the preference and nothing more. The shown options follow when the test next calls
  // searchCountry(""), which is why the two are used together.
  void limitTo(const std::string& limit) { stores_->preferences().setText(prefs::kLimitCountry, limit); }
  Names shownCountries() const { return codes(model_.countryModels()); }
  Names shownStates() const { return codes(model_.stateModels()); }
  Names shownCities() const { return codes(model_.cityModels()); }
  Names shownIsps() const { return codes(model_.ispModels()); }
  Names shownPostals() const { return codes(model_.postalModels()); }

  // Members are built in this order and destroyed in reverse: the stores need the home's path, and
  // the model needs the stores, the file store and the recorder. Keep home_ first and model_ last.
  TemporaryHome home_;
  testing::TestStores stores_;
  KeyValueFile fileStore_;
  RecordingStaticPages pages_;
  // An empty optional stands for a device with no known address; the link then uses 127.0.0.1.
  std::optional<std::string> address_ = std::string("192.168.1.20");
  HomeSearchViewModel model_;
};

const Names kAllStates = {"Illinois", "Missouri", "New Hampshire", "England", "Moscow"};
// Springfield and Manchester appear twice because each state contributes its own cities and
// nothing merges equal names.
const Names kAllCities = {"Chicago", "Springfield", "Springfield", "Kansas City", "Manchester", "London", "Manchester", "Moscow"};

TEST_F(HomeSearchViewModelTest, LoadedListsShowEveryCountryStateAndCityAndTheListsInDocumentOrder) {
  EXPECT_EQ(shownCountries(), (Names{"US", "GB", "RU", "DE"}));
  EXPECT_EQ(shownStates(), kAllStates);
  EXPECT_EQ(shownCities(), kAllCities);
  EXPECT_EQ(shownIsps(), (Names{"AT&T", "Comcast", "BT", "Comcast"})) << "US before GB, duplicates kept";
  EXPECT_EQ(shownPostals(), (Names{"60601", "64101", "EC1A 1BB"}));
}

TEST_F(HomeSearchViewModelTest, ChoosingACountryNarrowsEveryLevelAndEmptiesTheLowerTexts) {
  model_.startIpController.set("8.8.0.0");
  // Texas is not in the fixture, so this also shows that the lower texts are emptied whatever they
  // held.
  model_.stateController.set("Texas");
  model_.ispController.set("AT&T");
  model_.showCountrySearch.set(true);
  model_.selectCountry("US");
  EXPECT_EQ(shownStates(), (Names{"Illinois", "Missouri", "New Hampshire"}));
  EXPECT_EQ(shownCities(), (Names{"Chicago", "Springfield", "Springfield", "Kansas City", "Manchester"}));
  EXPECT_EQ(shownIsps(), (Names{"AT&T", "Comcast"}));
  EXPECT_EQ(shownPostals(), (Names{"60601", "64101"}));
  EXPECT_EQ(model_.countryController(), "US");
  for (const auto* text : {&model_.stateController, &model_.cityController, &model_.ispController, &model_.zipController}) {
    EXPECT_EQ((*text)(), "");
  }
  EXPECT_EQ(model_.startIpController(), "8.8.0.0") << "the IP range stays";
  EXPECT_FALSE(model_.showCountrySearch());
  // The link is rebuilt as part of the choice, with no call to updateApiURL here. The ampersand in
  // the pattern makes sure the value is exactly US and not a longer text starting with it.
  EXPECT_NE(model_.apiUrlController().find("country=US&"), std::string::npos);

  model_.selectCountry("DE");
  EXPECT_TRUE(shownIsps().empty()) << "a country with no ISP entry has no ISPs";
  // An unknown country narrows every lower list to nothing; it does not fall back to the full
  // lists.
  model_.selectCountry("ZZ");
  EXPECT_TRUE(shownStates().empty() && shownCities().empty() && shownIsps().empty() && shownPostals().empty());
}

TEST_F(HomeSearchViewModelTest, ChoosingAStateFillsItsCountryAndNarrowsOnlyTheCities) {
  struct Case {
    std::string name, limit, typedCountry, state;
    std::string country;  // the country text afterwards
    Names cities;
  };
  // The country is looked up in the full list and filled in when the text is empty, but the cities
  // come from the shown countries. With the limit GB, Missouri therefore still gives US while its
  // cities stay empty. A typed XX is not overwritten, and since no country XX holds Illinois, no
  // city is left.
  const std::vector<Case> cases = {
      {"state before a country", "", "", "Missouri", "US", {"Springfield", "Kansas City"}},
      {"state of a country outside the limit", "GB", "", "Missouri", "US", {}},
      {"typed text that is no country", "", "XX", "Illinois", "XX", {}},
      {"state found nowhere", "", "", "Bavaria", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    limitTo(c.limit);
    // Applies the new limit and resets the shown states and cities, so that the narrowing done by
    // the previous case does not leak into this one. It has to come before statesBefore is taken.
    model_.searchCountry("");
    const Names statesBefore = shownStates();
    model_.countryController.set(c.typedCountry);
    model_.cityController.set("Chicago");
    model_.selectState(c.state);
    EXPECT_EQ(model_.countryController(), c.country);
    EXPECT_EQ(model_.stateController(), c.state);
    EXPECT_EQ(model_.cityController(), "");
    EXPECT_EQ(shownCities(), c.cities);
    EXPECT_EQ(shownStates(), statesBefore) << "state options are not recomputed";
  }
}

// The chosen state is kept if it holds the city and belongs to the chosen country, or if no
// country is chosen. Otherwise the first state in the area list that holds the city wins, and
// country and state are both replaced.
TEST_F(HomeSearchViewModelTest, ChoosingACityKeepsTheChosenStateOrTakesTheFirstThatHoldsIt) {
  struct Case {
    std::string chosenCountry, chosenState, city, country, state;
  };
  // With Missouri chosen and no country, Springfield keeps Missouri and fills in US. With Moscow
  // chosen, Moscow has no Springfield, so the search starts at the top of the area list and stops
  // at Illinois.
  const std::vector<Case> cases = {
      {"RU", "Moscow", "Springfield", "US", "Illinois"},      // in two states: the first in the area list's order
      {"", "", "Springfield", "US", "Illinois"},
      {"RU", "Moscow", "Manchester", "US", "New Hampshire"},  // also in England, which comes later
      {"", "Missouri", "Springfield", "US", "Missouri"},      // chosen in the state the user chose
      {"US", "Missouri", "Springfield", "US", "Missouri"},
      {"GB", "England", "Manchester", "GB", "England"},
      {"US", "England", "Manchester", "US", "New Hampshire"},  // a state of another country is not kept
      {"RU", "Moscow", "London", "GB", "England"},
      {"US", "Illinois", "Atlantis", "", ""},                  // found nowhere: both emptied
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosenCountry + "/" + c.chosenState + "/" + c.city);
    // The texts are set directly and not through selectCountry and selectState, because those
    // would narrow the options and the check against the full city list below would no longer
    // hold.
    model_.countryController.set(c.chosenCountry);
    model_.stateController.set(c.chosenState);
    model_.selectCity(c.city);
    EXPECT_EQ(model_.cityController(), c.city);
    EXPECT_EQ(model_.countryController(), c.country);
    EXPECT_EQ(model_.stateController(), c.state);
    EXPECT_EQ(shownCities(), kAllCities) << "no option list is recomputed";
  }
  // Leaves RU as the one shown country, so finding London and Missouri afterwards proves that the
  // lookups do not depend on what is shown.
  limitTo("RU");
  model_.searchCountry("");
  EXPECT_EQ(model_.getCountryAndState("London"), (std::pair<std::string, std::string>{"GB", "England"}))
      << "the full list is searched, not the shown one";
  EXPECT_EQ(model_.getCountry("Missouri"), "US");
}

// An argument left out means no filter, while an empty string is a filter that matches nothing.
// Treating the two alike would show every state for an empty country.
TEST_F(HomeSearchViewModelTest, AnArgumentCountsAsPresentWhenPassedEvenEmpty) {
  struct Case {
    std::string name;
    std::function<void(HomeSearchViewModel&)> call;
    // Holds a pointer to one of the fixture's accessors; calling it with the fixture reads the
    // list that this case changes.
    std::function<Names(const HomeSearchViewModelTest&)> shown;
    Names expected;
  };
  // The cases run on one model without a reset. The first city case follows updateStates(""),
  // which left no state shown, and still expects all cities, so cities are not derived from the
  // shown states. When both arguments are given, both must match: GB with Illinois gives nothing.
  const std::vector<Case> cases = {
      {"states, none", [](auto& m) { m.updateStates(); }, &HomeSearchViewModelTest::shownStates, kAllStates},
      {"states, empty", [](auto& m) { m.updateStates(""); }, &HomeSearchViewModelTest::shownStates, {}},
      {"cities, none", [](auto& m) { m.updateCities(); }, &HomeSearchViewModelTest::shownCities, kAllCities},
      {"cities, empty country", [](auto& m) { m.updateCities(""); }, &HomeSearchViewModelTest::shownCities, {}},
      {"cities, empty state", [](auto& m) { m.updateCities(std::nullopt, ""); }, &HomeSearchViewModelTest::shownCities, {}},
      {"cities, state only", [](auto& m) { m.updateCities(std::nullopt, "Missouri"); },
       &HomeSearchViewModelTest::shownCities, {"Springfield", "Kansas City"}},
      {"cities, country only", [](auto& m) { m.updateCities("GB"); }, &HomeSearchViewModelTest::shownCities,
       {"London", "Manchester"}},
      {"cities, state of another country", [](auto& m) { m.updateCities("GB", "Illinois"); },
       &HomeSearchViewModelTest::shownCities, {}},
      {"isps, none", [](auto& m) { m.updateIsps(); }, &HomeSearchViewModelTest::shownIsps, {"AT&T", "Comcast", "BT", "Comcast"}},
      {"isps, empty", [](auto& m) { m.updateIsps(""); }, &HomeSearchViewModelTest::shownIsps, {}},
      {"postals, GB", [](auto& m) { m.updatePostals("GB"); }, &HomeSearchViewModelTest::shownPostals, {"EC1A 1BB"}},
      {"postals, empty", [](auto& m) { m.updatePostals(""); }, &HomeSearchViewModelTest::shownPostals, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(model_);
    EXPECT_EQ(c.shown(*this), c.expected);
  }
}

TEST_F(HomeSearchViewModelTest, TheCountryLimitShowsItsCountriesInItsOrder) {
  struct Case {
    std::string limit;
    Names countries;
  };
  // The limit is cut at commas and each piece is matched ignoring case, so "gb" finds GB. In "GB,
  // US" the second piece is " US" with its blank, which matches no country. Unknown pieces are
  // skipped, and a limit made up of them shows no country at all, unlike the empty limit, which
  // shows all four.
  const std::vector<Case> cases = {
      {"gb,US", {"GB", "US"}},
      {"gb,XX", {"GB"}},
      {"XX", {}},
      {"US,US", {"US", "US"}},  // a repeated piece shows its country again
      {"GB, US", {"GB"}},       // pieces are not trimmed: the settings page stores them normalised
      {"US,", {"US"}},          // a trailing comma adds nothing
      {"", {"US", "GB", "RU", "DE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("limit '" + c.limit + "'");
    limitTo(c.limit);
    model_.searchCountry("");
    EXPECT_EQ(shownCountries(), c.countries);
  }
  // The limit reaches the lower levels too: with GB, the one state is England and the cities are
  // its two.
  limitTo("GB");
  model_.searchCountry("");
  EXPECT_EQ(shownStates(), (Names{"England"}));
  EXPECT_EQ(shownCities(), (Names{"London", "Manchester"}));
}

TEST_F(HomeSearchViewModelTest, ClearingTheCountrySearchRestoresIspsAndZipsOnlyWithoutALimit) {
  // Narrows the ISPs and postal codes to GB first, so the test can tell kept lists from restored
  // ones.
  model_.selectCountry("GB");
  limitTo("US");
  model_.searchCountry("");
  EXPECT_EQ(shownIsps(), (Names{"BT", "Comcast"})) << "with a limit the last country's ISPs stay";
  EXPECT_EQ(shownPostals(), (Names{"EC1A 1BB"}));
  limitTo("");
  model_.searchCountry("");
  EXPECT_EQ(shownIsps(), (Names{"AT&T", "Comcast", "BT", "Comcast"}));
  EXPECT_EQ(shownPostals(), (Names{"60601", "64101", "EC1A 1BB"}));
}

TEST_F(HomeSearchViewModelTest, TypedTextNarrowsEachLevelIgnoringCase) {
  limitTo("GB");
  // The text may match anywhere in the code: U is in US and in RU, but not in GB, the country of
  // the limit.
  model_.searchCountry("U");
  EXPECT_EQ(shownCountries(), (Names{"US", "RU"})) << "typing ignores the limit";
  model_.searchState("ISS");
  EXPECT_EQ(shownStates(), (Names{"Missouri"}));
  // Both Springfields are found, one per state, so a search does not merge equal names either.
  model_.searchCity("spring");
  EXPECT_EQ(shownCities(), (Names{"Springfield", "Springfield"}));
  model_.searchIsp("com");
  EXPECT_EQ(shownIsps(), (Names{"Comcast", "Comcast"}));
  model_.searchPostal("1bb");
  EXPECT_EQ(shownPostals(), (Names{"EC1A 1BB"}));
  model_.searchIsp("");
  EXPECT_EQ(shownIsps(), (Names{"AT&T", "Comcast", "BT", "Comcast"}));
  // Brings back all five states, England included, although US and RU are the shown countries. The
  // cities do follow the shown countries, so London and the English Manchester are missing below.
  model_.searchState("");
  EXPECT_EQ(shownStates(), kAllStates);
  EXPECT_EQ(shownCities(), (Names{"Chicago", "Springfield", "Springfield", "Kansas City", "Manchester", "Moscow"}))
      << "an empty state search recomputes the cities of the shown countries (US and RU)";
}

// Puts one stored name at each level and types a text against it, so the result is either that
// name or nothing. The shared table also holds pairs that must not match.
TEST_F(HomeSearchViewModelTest, TypedTextFindsPlacesAndIspsInEveryAlphabet) {
  for (const auto& search : testing::alphabetSearches()) {
    SCOPED_TRACE(std::string(search.alphabet) + ": " + search.typed + " in " + search.stored);
    // Replacing the lists on each round leaves one state and one city to find, with no names over
    // from the round before.
    model_.setAllCountryModels({country("VN", {state(search.stored, {search.stored})})});
    model_.setAllIspCountries(lists<IspModel>({{"VN", {search.stored}}}));
    model_.setAllPostalCountries(lists<PostalModel>({{"VN", {search.stored}}}));
    const Names found = search.found ? Names{search.stored} : Names{};
    model_.searchState(search.typed);
    EXPECT_EQ(shownStates(), found);
    model_.searchCity(search.typed);
    EXPECT_EQ(shownCities(), found);
    model_.searchIsp(search.typed);
    EXPECT_EQ(shownIsps(), found);
    model_.searchPostal(search.typed);
    EXPECT_EQ(shownPostals(), found);
  }
}

// Loading a list drops the narrowing from the earlier choice but not its text. GB is still written
// in the country field while the states shown are those of FR, as GB has none in the new list.
TEST_F(HomeSearchViewModelTest, ANewAreaListShowsEverythingAndKeepsTheTexts) {
  model_.selectCountry("GB");
  model_.setAllCountryModels({country("FR", {state("Occitanie", {"Toulouse"})}), country("GB", {})});
  EXPECT_EQ(shownCountries(), (Names{"FR", "GB"}));
  EXPECT_EQ(shownStates(), (Names{"Occitanie"}));
  EXPECT_EQ(shownCities(), (Names{"Toulouse"}));
  EXPECT_EQ(model_.countryController(), "GB");
}

TEST_F(HomeSearchViewModelTest, TheLinkEncodesEachValueAndNamesTheEnginesPort) {
  struct Case {
    std::string name;
    std::function<void(HomeSearchViewModel&)> prepare;
    std::optional<std::string> address;
    std::string link;
  };
  // Without a configured range the draw binds from the default range's first port.
  const std::string fixed = "&t=txt&port=30000&isp=";
  // An empty country, state, city, zip or ISP becomes "all", while an empty start or end stays
  // empty. Values are percent-encoded as UTF-8: a blank becomes %20, an ampersand %26, an equals
  // sign %3D and ã the two bytes %C3%A3. Without the encoding, AT&T would end the isp value at AT.
  // A port text that is not a number falls back to 9049.
  const std::vector<Case> cases = {
      {"nothing chosen", [](auto&) {}, "192.168.1.20",
       "http://192.168.1.20:9049/v1/ips?num=1&country=all&state=all&city=all&zip=all" + fixed + "all&start=&end="},
      {"zip and range",
       [](auto& m) {
         m.zipController.set("10001");
         m.startIpController.set("8.8.0.0");
         m.endIpController.set("8.8.255.0");
       },
       "192.168.1.20",
       "http://192.168.1.20:9049/v1/ips?num=1&country=all&state=all&city=all&zip=10001" + fixed +
           "all&start=8.8.0.0&end=8.8.255.0"},
      {"names with blanks and ampersands",
       [](auto& m) {
         m.countryController.set("US");
         m.stateController.set("New York");
         m.cityController.set("New York City");
         m.ispController.set("AT&T");
         m.zipController.set("a=b&c");
       },
       "10.0.0.7",
       "http://10.0.0.7:9049/v1/ips?num=1&country=US&state=New%20York&city=New%20York%20City&zip=a%3Db%26c" + fixed +
           "AT%26T&start=&end="},
      {"accents", [](auto& m) { m.cityController.set("São Paulo"); }, "10.0.0.7",
       "http://10.0.0.7:9049/v1/ips?num=1&country=all&state=all&city=S%C3%A3o%20Paulo&zip=all" + fixed + "all&start=&end="},
      {"engine on another port", [](auto& m) { m.apiPortController.set("39001"); }, "10.0.0.7",
       "http://10.0.0.7:39001/v1/ips?num=1&country=all&state=all&city=all&zip=all" + fixed + "all&start=&end="},
      {"no port text", [](auto& m) { m.apiPortController.set("not a port"); }, "10.0.0.7",
       "http://10.0.0.7:9049/v1/ips?num=1&country=all&state=all&city=all&zip=all" + fixed + "all&start=&end="},
      {"no address", [](auto&) {}, std::nullopt,
       "http://127.0.0.1:9049/v1/ips?num=1&country=all&state=all&city=all&zip=all" + fixed + "all&start=&end="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case typed, since the cases share one model. The port text is put
    // back separately because its normal value is not empty.
    for (auto* text : {&model_.countryController, &model_.stateController, &model_.cityController, &model_.ispController,
                       &model_.zipController, &model_.startIpController, &model_.endIpController}) {
      text->set("");
    }
    model_.apiPortController.set("9049");
    c.prepare(model_);
    // Set before updateApiURL, which asks for the address while it builds the link.
    address_ = c.address;
    model_.updateApiURL();
    EXPECT_EQ(model_.apiUrlController(), c.link);
  }
  // The kept values use the same defaults as the link: "all" for the country and an empty start.
  EXPECT_EQ(model_.lastApiValues.country(), "all");
  EXPECT_EQ(model_.lastApiValues.start(), "");

  model_.selectCountry("US");
  model_.selectIsp("AT&T");
  EXPECT_EQ(model_.lastApiValues.country(), "US");
  EXPECT_EQ(model_.lastApiValues.isp(), "AT&T") << "the panel shows the values as chosen";
  EXPECT_EQ(model_.lastApiValues.state(), "all");
}

TEST_F(HomeSearchViewModelTest, StaticIpTypeIsRestoredAndStored) {
  // Nothing is stored yet, so the argument serves as the default and gives index 2.
  model_.restoreStaticIpType("Dual ISP");
  EXPECT_EQ(model_.staticIpTypeController(), "Dual ISP");
  EXPECT_EQ(model_.staticIpTypeIndex, 2);

  model_.longCountryController.set("GB");
  model_.showLongUsedIspTypeSearch.set(true);
  // The first argument is the position in the list and starts at 0, while the resulting index is 1
  // for Single ISP and 2 for Dual ISP.
  model_.selectLongUsedIspType(0, "Single ISP");
  EXPECT_FALSE(model_.showLongUsedIspTypeSearch());
  EXPECT_EQ(pages_.calls, (Names{"used", "static"}));
  EXPECT_EQ(model_.longCountryController(), "GB") << "the used list's type keeps the country";

  // Opens the same path a second time, which proves that the choice has reached the disk and is
  // not just held in memory. open() returns an empty optional on success.
  KeyValueFile reopened(fileStore_.path());
  ASSERT_EQ(reopened.open(), std::nullopt);
  HomeSearchViewModel again(stores_->preferences(), stores_->localStorage(), reopened, {});
  // The stored Single ISP wins over the Dual ISP passed as default. The hooks are left empty here,
  // as restoring the type makes no call to the static pages.
  again.restoreStaticIpType("Dual ISP");
  EXPECT_EQ(again.staticIpTypeController(), "Single ISP");
  EXPECT_EQ(again.selectedStaticIpType(), "Single ISP");
  EXPECT_EQ(again.staticIpTypeIndex, 1);
}

TEST_F(HomeSearchViewModelTest, ChoosingAStaticTypePicksTheFirstCountryAndPackageWithABalance) {
  // The name is derived from the id, so P8 in the validity text identifies package 8.
  auto package = [](std::int64_t id, std::int64_t balance, std::int64_t top) {
    StaticIpInfoListModel p;
    p.id = id, p.pak_name = "P" + std::to_string(id), p.balance = balance, p.is_top = top;
    return p;
  };
  // Package 7 is marked top but has no balance; 8 and 9 have one. Expecting P8 shows that a
  // balance counts before the top mark and that the first such package wins.
  pages_.packages = {package(7, 0, 1), package(8, 5, 0), package(9, 3, 0)};
  model_.longCountryController.set("US");
  model_.longValidityController.set("old");
  model_.selectLongIspType(1, "Dual ISP");
  EXPECT_EQ(model_.staticIpTypeIndex, 2);
  EXPECT_EQ(model_.longCountryController(), "");
  EXPECT_EQ(model_.longValidityController(), "");
  // The reply has not been delivered yet: the country and the validity are emptied at once and
  // stay empty until it arrives.
  EXPECT_EQ(pages_.calls, (Names{"static", "used", "info:2"}));
  EXPECT_EQ(fileStore_.text("static_ip_type").value_or(""), "Dual ISP");

  StaticIpInfoModel empty, withBalance;
  empty.country = "US";
  withBalance.country = "GB", withBalance.balance = 4;
  StaticIpAreaInfoModel reply;
  reply.lists = std::vector<StaticIpInfoModel>{empty, withBalance};
  // Drops the calls made by the choice itself, so the next comparison covers what the reply sets
  // off.
  pages_.calls.clear();
  // Delivers the reply by hand. US comes first but has no balance set, so GB with its balance of 4
  // is chosen, and the package choice follows from that.
  pages_.pendingInfo(reply);
  EXPECT_EQ(model_.longCountryController(), "GB");
  EXPECT_EQ(model_.longValidityController(), "P8");
  EXPECT_EQ(pages_.calls, (Names{"static", "packages", "balance", "set:8", "balance"}));

  struct Case {
    std::vector<StaticIpInfoListModel> packages;
    std::string chosen;
  };
  // Without any balance the top package is taken, here P2 over the earlier P1; without a top mark
  // the first one, P3; and with no packages the text is empty.
  for (const auto& c : std::vector<Case>{{{package(1, 0, 0), package(2, 0, 1)}, "P2"},
                                         {{package(3, 0, 0), package(4, 0, 0)}, "P3"},
                                         {{}, ""}}) {
    pages_.packages = c.packages;
    pages_.calls.clear();
    // Runs the package choice within the call, with no info reply needed, so the text can be
    // checked straight away.
    model_.selectLongCountry("JP");
    EXPECT_EQ(model_.longValidityController(), c.chosen);
    // P2 still appears in the validity text, but neither package 1 nor package 2 may be sent as
    // the active one.
    EXPECT_EQ(std::count(pages_.calls.begin(), pages_.calls.end(), "set:1") +
                  std::count(pages_.calls.begin(), pages_.calls.end(), "set:2"),
              0)
        << "a package without a balance is not made active";
  }
}

}  // namespace
}  // namespace app
