// The today-list filters' options, computed from the stored today list at each opening of
// the API page, and how the panel's choices write the values and narrow the options.
#include <gtest/gtest.h>

#include <optional>

#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/view/api/HomeApiSearchViewModel.h"
#include "utils/store/LocalStorage.h"

namespace app {
namespace {

using Texts = std::vector<std::string>;

// Builds a row in which only the four grouping fields vary. Every row carries the same sn and
// online value, so the tests cannot tell rows apart by them.
TodayListModel row(std::string country, std::string state, std::string city, std::string isp) {
  TodayListModel r;
  r.sn = "sn";
  r.country = std::move(country);
  r.state = std::move(state);
  r.city = std::move(city);
  r.isp = std::move(isp);
  r.online = "1";
  return r;
}

class TodayListApiFiltersTest : public testing::HomeControllerFixture {
 protected:
  // Writes straight to the fixture's local storage. It has to run before todayListApiFiltrate,
  // which computes the options from what is stored at that moment.
  void storeTodayList(const std::vector<TodayListModel>& rows) { sandbox_.stores_->localStorage().updateTodayList(rows); }
  // Rows in stored order; repeated cities, a city two states share and two countries.
  void storeMixedList() {
    storeTodayList({row("US", "New York", "New York City", "Verizon"), row("US", "Texas", "Austin", "AT&T"),
                    row("DE", "Berlin", "Berlin", "Telekom"), row("US", "New York", "Buffalo", "Verizon"),
                    row("US", "Texas", "Columbus", "Comcast"), row("US", "Ohio", "Columbus", "AT&T"),
                    row("DE", "Bavaria", "Munich", "Vodafone")});
  }
};

// Seven rows shrink to two countries, five states and six cities, each kept where it first
// appears. Columbus comes from both Texas and Ohio but is listed once here, unlike after a country
// choice.
TEST_F(TodayListApiFiltersTest, OpeningGroupsTheStoredListInFirstSeenOrder) {
  storeMixedList();
  auto& c = controller();
  // An edit of the settings' port fields, never applied, is no range of the engine's.
  c.settingViewModel.beginPortController.set("31000");
  c.settingViewModel.endPortController.set("31009");
  c.todayListApiFiltrate();
  EXPECT_EQ(c.todayApiCountries(), (Texts{"US", "DE"}));
  EXPECT_EQ(c.todayApiStates(), (Texts{"New York", "Texas", "Berlin", "Ohio", "Bavaria"}));
  EXPECT_EQ(c.todayApiCities(), (Texts{"New York City", "Austin", "Berlin", "Buffalo", "Columbus", "Munich"}));
  ASSERT_EQ(c.todayApiFiltrateModels.size(), 2u);
  const auto& us = c.todayApiFiltrateModels[0];
  // Verizon and AT&T each occur twice among the US rows and are still listed once, in first-seen
  // order.
  EXPECT_EQ(us.isp, (Texts{"Verizon", "AT&T", "Comcast"}));
  ASSERT_EQ(us.state.size(), 3u);
  EXPECT_EQ(us.state[0].city, (Texts{"New York City", "Buffalo"}));
  EXPECT_EQ(us.state[1].city, (Texts{"Austin", "Columbus"}));
  EXPECT_TRUE(c.todayApiIsps().empty()) << "no country chosen yet";
  EXPECT_EQ(c.todayApiFormats(), (Texts{"json", "txt"}));
  // Both ends count: 30049 - 30000 + 1 = 50. Had the unapplied edit been used, the range 31000 to
  // 31009 would give 10.
  ASSERT_EQ(c.todayApiPorts().size(), 50u);
  EXPECT_EQ(c.todayApiPorts().front(), "30000");
  EXPECT_EQ(c.todayApiPorts().back(), "30049");
}

TEST_F(TodayListApiFiltersTest, PortOptionsFollowTheRangeInEffect) {
  auto& c = controller();
  struct Case {
    const char* begin;
    const char* end;
    std::optional<std::size_t> count;  // nullopt: not numbers, what was offered stays
  };
  // The order matters, because all cases run on one controller and the "abc" case expects the 50
  // ports left by the case before it. A reversed range differs from an unreadable one: 30010 to
  // 30000 empties the list instead of keeping it.
  const std::vector<Case> cases{{"30000", "30049", 50},
                                {"abc", "30049", std::nullopt},
                                {"31000", "31000", 1},
                                {"30000", "", 50},  // an empty end is the default end, 30049
                                {"30010", "30000", 0},
                                {"40000", "40002", 3}};
  std::size_t before = 0;
  for (const auto& each : cases) {
    sandbox_.stores_->preferences().setText("BeginPort", each.begin);
    sandbox_.stores_->preferences().setText("EndPort", each.end);
    c.todayListApiFiltrate();
    // For a case without a count, the expected size is the one recorded after the previous pass.
    EXPECT_EQ(c.todayApiPorts().size(), each.count.value_or(before)) << each.begin << "-" << each.end;
    before = c.todayApiPorts().size();
  }
  EXPECT_EQ(c.todayApiPorts(), (Texts{"40000", "40001", "40002"}));
}

// An empty store must give empty lists, not an error or leftover options.
TEST_F(TodayListApiFiltersTest, WithoutAStoredListThereIsNothingToChoose) {
  auto& c = controller();
  c.todayListApiFiltrate();
  EXPECT_TRUE(c.todayApiCountries().empty());
  EXPECT_TRUE(c.todayApiStates().empty());
  EXPECT_TRUE(c.todayApiCities().empty());
}

TEST_F(TodayListApiFiltersTest, ChoicesCascadeFromCountryToStateToCity) {
  storeMixedList();
  auto& c = controller();
  c.todayListApiFiltrate();
  TodayListApiFilterValues values(TodayListApiKind::randomIp);
  HomeApiSearchViewModel panel(c, values);

  panel.chooseCountry("US");
  EXPECT_EQ(c.todayApiStates(), (Texts{"New York", "Texas", "Ohio"}));
  // After a country choice the cities are gathered state by state, so Buffalo moves ahead of
  // Austin although it is stored later. Each state adds its own list, which is why Columbus
  // appears twice.
  EXPECT_EQ(c.todayApiCities(), (Texts{"New York City", "Buffalo", "Austin", "Columbus", "Columbus"}))
      << "a city two states share is offered twice";
  EXPECT_EQ(c.todayApiIsps(), (Texts{"Verizon", "AT&T", "Comcast"}));

  panel.chooseState("Texas");
  EXPECT_EQ(values.stateValue(), "Texas");
  EXPECT_EQ(c.todayApiCities(), (Texts{"Austin", "Columbus"}));
  // City and ISP are set first so that the next state choice has something to clear and something
  // to keep.
  panel.chooseCity("Austin");
  panel.chooseIsp("AT&T");
  panel.chooseState("New York");
  EXPECT_FALSE(values.cityValue()) << "a state choice clears the city";
  // No New York row has AT&T, yet it stays: the ISP options belong to the country, not to the
  // state.
  EXPECT_EQ(values.ispValue(), "AT&T") << "but keeps the ISP";
  EXPECT_EQ(c.todayApiCities(), (Texts{"New York City", "Buffalo"}));

  // With state, city and ISP all filled, the switch to DE shows that a country choice clears every
  // one of them.
  panel.chooseCity("Buffalo");
  panel.chooseCountry("DE");
  EXPECT_EQ(values.countryValue(), "DE");
  EXPECT_FALSE(values.stateValue());
  EXPECT_FALSE(values.cityValue());
  EXPECT_FALSE(values.ispValue());
  EXPECT_EQ(c.todayApiStates(), (Texts{"Berlin", "Bavaria"}));
  EXPECT_EQ(c.todayApiCities(), (Texts{"Berlin", "Munich"}));
  EXPECT_EQ(c.todayApiIsps(), (Texts{"Telekom", "Vodafone"}));

  panel.chooseFormat("txt");
  panel.setIpCountText("007");
  panel.chooseStartPort("30003");
  // The text is read as a number, so the leading zeros of "007" are gone.
  EXPECT_EQ(values.ipCountValue(), 7);
  panel.clear();
  // These are checks for presence, not for value: a stored count of 0 would also fail here.
  EXPECT_FALSE(values.countryValue() || values.formatValue() || values.ipCountValue() || values.startPortValue());
  EXPECT_EQ(c.todayApiStates(), (Texts{"Berlin", "Bavaria"})) << "Clear keeps the last narrowing";
}

// With no country chosen the state is still found by name. Only Ohio's own row counts, so Columbus
// is offered once.
TEST_F(TodayListApiFiltersTest, AStateChosenBeforeAnyCountryOffersItsOwnCities) {
  storeMixedList();
  auto& c = controller();
  c.todayListApiFiltrate();
  TodayListApiFilterValues values(TodayListApiKind::proxyList);
  HomeApiSearchViewModel panel(c, values);
  panel.chooseState("Ohio");
  EXPECT_EQ(c.todayApiCities(), Texts{"Columbus"});
  // Choosing an unknown name after a known one shows that the old cities are replaced by an empty
  // list and not left standing.
  panel.chooseState("Nowhere");
  EXPECT_TRUE(c.todayApiCities().empty());
}

}  // namespace
}  // namespace app
