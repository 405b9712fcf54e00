// The static mode's navigation and sort models.
#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "pages/home/viewModel/LongLeftNavigationViewModel.h"
#include "pages/home/viewModel/LongProxyListSortViewModel.h"
#include "pages/home/viewModel/LongUsedListSortViewModel.h"

namespace app {
namespace {

using Texts = std::vector<std::string>;

// ---- navigation ----

struct NavigationLook {
  // A snapshot of the values a view would draw, read in one go so that a check sees both entries
  // at the same moment.
  std::string proxyBackground, usedBackground, proxyDot, usedDot;
  double proxyIcon, usedIcon;
  bool showProxy, showUsed;
};

// The braces fill NavigationLook by position, so this order must follow the order of its fields;
// two swapped colours would still compile.
NavigationLook lookOf(const LongLeftNavigationViewModel& m) {
  return {m.proxyListBackground(), m.usedListBackground(), m.proxyListDotColor(), m.usedListDotColor(),
          m.proxyListIconOpacity(), m.usedListIconOpacity(), m.showProxyList(), m.showUsedList()};
}

// The colours are written out here instead of taken from the model's constants, so a changed
// constant fails the test. The values for entry 2 are the mirror image of those for entry 1.
void expectLook(const LongLeftNavigationViewModel& m, int selected) {
  const auto look = lookOf(m);
  const bool proxy = selected == 1;
  EXPECT_EQ(m.currentItem, selected);
  EXPECT_EQ(look.proxyBackground, proxy ? "#F8FAFC" : "#FFFFFF");
  EXPECT_EQ(look.usedBackground, proxy ? "#FFFFFF" : "#F8FAFC");
  EXPECT_EQ(look.proxyDot, proxy ? "#0D86FF" : "#DAE6FF");
  EXPECT_EQ(look.usedDot, proxy ? "#DAE6FF" : "#0D86FF");
  EXPECT_EQ(look.proxyIcon, proxy ? 1.0 : 0.0);
  EXPECT_EQ(look.usedIcon, proxy ? 0.0 : 1.0);
  EXPECT_EQ(look.showProxy, proxy);
  EXPECT_EQ(look.showUsed, !proxy);
}

TEST(LongLeftNavigationTest, SwitchesPagesLoggingOnlyRealChanges) {
  Texts logged;
  LongLeftNavigationViewModel navigation([&](const std::string& operate) { logged.push_back(operate); });
  // Checked before the first click, because the starting look comes from the field initialisers
  // and not from select.
  expectLook(navigation, 1);
  int redraws = 0;
  // The counter is expected to stay 0 until a page switch, so attaching a watcher must not itself
  // count as a change.
  navigation.showProxyList.watch([&](bool) { ++redraws; });

  navigation.leftNavigationClick(1);
  EXPECT_TRUE(logged.empty()) << "the entry already shown";
  EXPECT_EQ(redraws, 0);
  // 3 and 0 lie just outside the valid range on either side.
  navigation.leftNavigationClick(3);
  navigation.leftNavigationClick(0);
  EXPECT_TRUE(logged.empty()) << "no such entry";

  navigation.leftNavigationClick(2);
  expectLook(navigation, 2);
  navigation.leftNavigationClick(2);
  navigation.leftNavigationClick(1);
  expectLook(navigation, 1);
  // Six clicks leave two log entries: 1, 3, 0 and the second 2 are ignored, while the first 2 and
  // the last 1 switch the page.
  EXPECT_EQ(logged, (Texts{"Usedlist", "StaticProxylist"}));
}

// ---- sorting ----

template <class M>
bool anyOrderFlag(const M& model) {
  // Columns are numbered from 1, so the loop includes kColumns itself.
  for (int k = 1; k <= static_cast<int>(M::kColumns); ++k) {
    if (model.column(k).ascending() || model.column(k).descending()) return true;
  }
  return false;
}

// Only the sorted column has exactly the one flag of its order.
template <class M>
void expectOnlyLit(const M& model, int key, bool ascending) {
  for (int k = 1; k <= static_cast<int>(M::kColumns); ++k) {
    // For the sorted column exactly one of the two flags is expected, and for the others neither.
    // After key 2 descending, column 2 must answer false and true, and column 1 false and false.
    EXPECT_EQ(model.column(k).ascending(), k == key && ascending) << "column " << k;
    EXPECT_EQ(model.column(k).descending(), k == key && !ascending) << "column " << k;
  }
}

// Builds a line as the list holds it: the IP is enciphered because the sort deciphers it before
// comparing. ping stays optional so that a row without a measurement can be made.
LineModel staticLine(const std::string& ip, std::optional<std::string> ping, const std::string& country,
                     const std::string& state, const std::string& city) {
  LineModel line;
  line.ip = CryptoUtils::brindleEncrypto(ip);
  line.ping = std::move(ping);
  line.country = country, line.state = state, line.city = city;
  return line;
}

// Reads the row order back as plain addresses, which lets the cases below list their expected
// order in readable form.
Texts ipsOf(const std::vector<LineModel>& rows) {
  Texts ips;
  for (const auto& row : rows) ips.push_back(CryptoUtils::brindleDecrypto(row.ip));
  return ips;
}

struct ProxySortCase {
  int key;
  Texts ascending;  // the rows' IPs in ascending order; descending is the reverse
};

TEST(LongProxyListSortTest, EveryKeyInBothOrders) {
  // Rows chosen so that each key orders them differently.
  const std::vector<LineModel> rows = {
      staticLine("10.0.0.2", "45", "Japan", "Tokyo", "Tokyo"),
      staticLine("9.255.0.1", std::nullopt, "Brazil", "São Paulo", "São Paulo"),
      staticLine("10.0.0.10", "98", "United States", "California", "Los Angeles"),
      staticLine("10.0.0.1", "30", "Germany", "Hesse", "Frankfurt"),
  };
  const std::vector<ProxySortCase> cases = {
      {LongProxyListSortViewModel::kProxyIp, {"9.255.0.1", "10.0.0.1", "10.0.0.2", "10.0.0.10"}},
      // No ping counts as 32.
      {LongProxyListSortViewModel::kPing, {"10.0.0.1", "9.255.0.1", "10.0.0.2", "10.0.0.10"}},
      {LongProxyListSortViewModel::kCountry, {"9.255.0.1", "10.0.0.1", "10.0.0.2", "10.0.0.10"}},
      {LongProxyListSortViewModel::kState, {"10.0.0.10", "10.0.0.1", "9.255.0.1", "10.0.0.2"}},
      {LongProxyListSortViewModel::kCity, {"10.0.0.1", "10.0.0.10", "9.255.0.1", "10.0.0.2"}},
  };
  for (const auto& c : cases) {
    // A fresh model and list for each key keep the flags and row order of one case from hiding a
    // failure in the next.
    LongProxyListSortViewModel model;
    Observable<std::vector<LineModel>> list(rows);
    int published = 0;
    list.watch([&](const auto&) { ++published; });
    model.proxyListSort(list, c.key, true);
    EXPECT_EQ(ipsOf(list()), c.ascending) << "key " << c.key;
    expectOnlyLit(model, c.key, true);
    model.proxyListSort(list, c.key, false);
    // The exact reverse can be expected because no two rows share a value in a sorted column;
    // equal values would leave their order open.
    EXPECT_EQ(ipsOf(list()), Texts(c.ascending.rbegin(), c.ascending.rend())) << "key " << c.key;
    expectOnlyLit(model, c.key, false);
    // One ascending and one descending sort make two notifications, however many rows moved in
    // each.
    EXPECT_EQ(published, 2) << "one redraw per sort";
  }
}

TEST(LongProxyListSortTest, HeaderTapsToggleAndAnotherColumnStartsAscending) {
  LongProxyListSortViewModel model;
  Observable<std::vector<LineModel>> list(std::vector<LineModel>{
      staticLine("203.0.113.1", "98", "Japan", "Tokyo", "Osaka"), staticLine("203.0.113.2", "30", "Japan", "Tokyo", "Kyoto")});
  // Does what the header does on a tap: it passes the opposite of the column's ascending flag. An
  // unsorted column has that flag false, so its first tap sorts ascending.
  const auto tap = [&](int key) { model.proxyListSort(list, key, !model.column(key).ascending()); };
  tap(LongProxyListSortViewModel::kPing);
  EXPECT_EQ(list().front().ping.value_or(""), "30");
  expectOnlyLit(model, LongProxyListSortViewModel::kPing, true);
  // Ping is ascending now, so the same tap asks for descending and the row with 98 comes first.
  tap(LongProxyListSortViewModel::kPing);
  EXPECT_EQ(list().front().ping.value_or(""), "98");
  expectOnlyLit(model, LongProxyListSortViewModel::kPing, false);
  // City's own flag is still false although Ping was sorted before, so this tap starts ascending
  // and must also clear Ping's flag.
  tap(LongProxyListSortViewModel::kCity);
  EXPECT_EQ(list().front().city, "Kyoto");
  expectOnlyLit(model, LongProxyListSortViewModel::kCity, true);
}

TEST(LongProxyListSortTest, IpsThatAreNoAddressStillSortFirst) {
  LongProxyListSortViewModel model;
  LineModel garbled = staticLine("x", "40", "A", "B", "C");
  // Replaces the enciphered IP with text that cannot be deciphered, so the row has no address to
  // compare.
  garbled.ip = "not brindle text";
  Observable<std::vector<LineModel>> list(std::vector<LineModel>{staticLine("1.2.3.4", "40", "A", "B", "C"), garbled});
  // The garbled row starts second and has to end up first, which shows that the sort ran and was
  // not given up because of the bad value.
  model.proxyListSort(list, LongProxyListSortViewModel::kProxyIp, true);
  EXPECT_EQ(list().front().ip, "not brindle text");
  expectOnlyLit(model, LongProxyListSortViewModel::kProxyIp, true);
}

// The IP is stored as given, unlike in staticLine, because the used list's sort reads it without
// deciphering.
UsedListModel used(const std::string& ip, const std::string& country, const std::string& state,
                   const std::string& city, const std::string& created, const std::string& expires) {
  UsedListModel row;
  row.ip = ip, row.country = country, row.state = state, row.city = city;
  row.create_time = created, row.expire_time = expires;
  return row;
}

TEST(LongUsedListSortTest, EveryColumnInBothOrdersWithTextsComparedByCharacter) {
  const std::vector<UsedListModel> rows = {
      used("203.0.113.20", "japan", "Tokyo", "Tokyo", "2026-01-02 00:00:00", "9 days"),
      used("203.0.113.3", "Japan", "Osaka", "Osaka", "2026-01-01 10:00:00", "10 days"),
      used("198.51.100.200", "Brazil", "Rio", "Rio", "2025-12-31 23:59:59", "100 days"),
  };
  const std::vector<std::pair<int, Texts>> cases = {
      {LongUsedListSortViewModel::kProxyIp, {"198.51.100.200", "203.0.113.3", "203.0.113.20"}},
      {LongUsedListSortViewModel::kCountry, {"198.51.100.200", "203.0.113.3", "203.0.113.20"}},  // upper case first
      {LongUsedListSortViewModel::kState, {"203.0.113.3", "198.51.100.200", "203.0.113.20"}},
      {LongUsedListSortViewModel::kCity, {"203.0.113.3", "198.51.100.200", "203.0.113.20"}},
      {LongUsedListSortViewModel::kExtractTime, {"198.51.100.200", "203.0.113.3", "203.0.113.20"}},
      // As texts "10 days" and "100 days" come before "9 days".
      {LongUsedListSortViewModel::kExpireTime, {"203.0.113.3", "198.51.100.200", "203.0.113.20"}},
  };
  for (const auto& [column, ascending] : cases) {
    LongUsedListSortViewModel model;
    Observable<std::vector<UsedListModel>> list(rows);
    model.usedListSort(list, column, true);
    Texts ips;
    for (const auto& row : list()) ips.push_back(row.ip);
    EXPECT_EQ(ips, ascending) << "column " << column;
    expectOnlyLit(model, column, true);
    model.usedListSort(list, column, false);
    // The same vector collects the second order, so the first three addresses have to go.
    ips.clear();
    for (const auto& row : list()) ips.push_back(row.ip);
    EXPECT_EQ(ips, Texts(ascending.rbegin(), ascending.rend())) << "column " << column;
    expectOnlyLit(model, column, false);
  }
}

TEST(LongUsedListSortTest, ExpireTimeThreeTapsGoAscendingDescendingAscending) {
  LongUsedListSortViewModel model;
  Observable<std::vector<UsedListModel>> list(std::vector<UsedListModel>{used("1.1.1.1", "A", "B", "C", "x", "2027"),
                                                                         used("1.1.1.2", "A", "B", "C", "x", "2026")});
  const int column = LongUsedListSortViewModel::kExpireTime;
  // The flag passed in is the negation of the current one: false gives ascending, true gives
  // descending, and after descending the flag is false again. A third tap therefore returns to
  // ascending and not to an unsorted state.
  for (bool expected : {true, false, true}) {
    model.usedListSort(list, column, !model.column(column).ascending());
    expectOnlyLit(model, column, expected);
  }
}

TEST(SortModelsTest, FewerThanTwoRowsChangeNoFlagAndClearSortKeepsHover) {
  LongUsedListSortViewModel usedModel;
  Observable<std::vector<UsedListModel>> one(std::vector<UsedListModel>{used("1.1.1.1", "A", "B", "C", "x", "y")});
  Observable<std::vector<UsedListModel>> none;
  // With one row or none there is no order to show, so the sort has to leave the flags alone as
  // well as the list.
  usedModel.usedListSort(one, LongUsedListSortViewModel::kCity, true);
  usedModel.usedListSort(none, LongUsedListSortViewModel::kCity, true);
  EXPECT_FALSE(anyOrderFlag(usedModel));
  // So the next tap is ascending again.
  EXPECT_FALSE(usedModel.column(LongUsedListSortViewModel::kCity).ascending());

  LongProxyListSortViewModel model;
  Observable<std::vector<LineModel>> list(std::vector<LineModel>{staticLine("1.1.1.1", "40", "A", "B", "C"),
                                                                 staticLine("1.1.1.2", "41", "A", "B", "C")});
  // Two rows are the fewest that let a sort set its flag, which clearSort then has something to
  // remove from.
  model.proxyListSort(list, LongProxyListSortViewModel::kPing, false);
  // Hover follows the pointer and not the order, so it must survive clearSort; it is set on the
  // sorted column, where a reset of the whole column would show.
  model.column(LongProxyListSortViewModel::kPing).hover.set(true);
  model.clearSort();
  EXPECT_FALSE(anyOrderFlag(model));
  EXPECT_TRUE(model.column(LongProxyListSortViewModel::kPing).hover());
}

TEST(SortModelsTest, IpOrderComparesEveryPart) {
  // Each list in ascending order; addresses with a part that does not read come first.
  const std::vector<Texts> orders = {
      {"9.255.255.255", "10.0.0.0"},
      {"10.0.0.2", "10.0.0.10"},
      {"10.0.1.0", "10.1.0.0"},
      {"10.0.0.255", "10.0.1.0"},
      {"", "0.0.0.0"},
      {"1.x.3.4", "1.0.3.4"},
      {"1.2.3", "1.2.3.0"},
      {"1..2.3", "1.0.2.3"},
      {"0.0.0.0", "255.255.255.255"},
  };
  for (const auto& order : orders) {
    EXPECT_LT(sortkeys::ipv4Order(order[0]), sortkeys::ipv4Order(order[1])) << order[0] << " < " << order[1];
  }
  // The pairs above show just that keys differ; this one shows that the same address gives the
  // same key.
  EXPECT_EQ(sortkeys::ipv4Order("10.0.0.1"), sortkeys::ipv4Order("10.0.0.1"));
}

}  // namespace
}  // namespace app
