/*
 * Pins down how the three table sorts order their rows. A case builds rows whose sn names them,
 * wraps them in an Observable, calls a view model's sort and compares the names read back. The
 * line and today builders store the IP enciphered while the favourites builder stores it plain, so
 * the expected IP orders depend on each table's own key function. Other cases cover the arrow and
 * hover flags, lists too short to sort and how often a key is taken. The sort is stable, so the
 * order a list has beforehand decides ties.
 */
#include "pages/home/view/ispProxy/TableSortViewModels.h"

#include <gtest/gtest.h>

#include "CryptoUtils.h"

namespace app {
namespace {

// One row per name; the other fields hold what a case needs.
struct LineSpec {
  std::string name;  // kept in sn, to read the order back
  std::string ip{};
  std::optional<std::string> ping{};
  std::string country{}, state{}, city{};
  // Left out, zip and ISP stay nullopt, which is not the same as an empty text; the case about a
  // line without them relies on that.
  std::optional<std::string> postal{}, isp{};
};

// Cases state plain addresses and this builder enciphers them, because the line sort works on rows
// whose IP is ciphertext.
LineModel line(const LineSpec& spec) {
  LineModel row;
  row.sn = spec.name;
  row.ip = CryptoUtils::brindleEncrypto(spec.ip);
  row.ping = spec.ping;
  row.country = spec.country;
  row.state = spec.state;
  row.city = spec.city;
  row.postal = spec.postal;
  row.isp = spec.isp;
  return row;
}

// Works for the three row models alike, since each keeps its name in sn.
template <class Row>
std::vector<std::string> order(const std::vector<Row>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.sn);
  return names;
}

using Names = std::vector<std::string>;

// Every key gives a different order of the same four lines.
std::vector<LineModel> fourLines() {
  // No two lines tie under any of the seven keys, so one expected order serves both directions.
  // The zips also tell text order from number order: "150-0002" comes before "43004" as text.
  return {line({"a", "10.0.0.1", "70", "US", "Ohio", "Columbus", "43004", "Spectrum"}),
          line({"b", "9.0.0.1", "30", "DE", "Bayern", "München", "80331", "Telekom"}),
          line({"c", "203.0.113.7", "98", "JP", "Tokyo", "Shibuya", "150-0002", "NTT"}),
          line({"d", "100.1.1.1", "45", "BR", "Acre", "Rio Branco", "69900", "Vivo"})};
}

TEST(TableSortViewModelsTest, EveryKeyOfTheProxyListSortsBothWays) {
  struct Case {
    int key;
    Names ascending;
  };
  const Case cases[] = {
      {1, {"b", "a", "d", "c"}},  // 9 < 10 < 100 < 203: numbers, not text
      {2, {"b", "d", "a", "c"}},
      {3, {"d", "b", "c", "a"}},
      {4, {"d", "b", "a", "c"}},
      {5, {"a", "b", "d", "c"}},
      {6, {"c", "a", "d", "b"}},
      {7, {"c", "a", "b", "d"}},
  };
  for (const auto& c : cases) {
    ProxyListSortViewModel model;
    Observable<std::vector<LineModel>> list(fourLines());
    model.proxyListSort(list, c.key, true);
    EXPECT_EQ(order(list()), c.ascending) << "key " << c.key;
    // Sorts the list the previous call left ascending. Without ties the result is the exact
    // reverse; equal rows would keep their present order instead, and the reversed expectation
    // would not hold.
    model.proxyListSort(list, c.key, false);
    EXPECT_EQ(order(list()), Names(c.ascending.rbegin(), c.ascending.rend())) << "key " << c.key << " descending";
  }
}

TEST(TableSortViewModelsTest, OnlyTheSortedColumnCarriesAnOrderFlagAndHoverStays) {
  ProxyListSortViewModel model;
  Observable<std::vector<LineModel>> list(fourLines());
  model.columns[4].hover.set(true);
  int redraws = 0;
  // The count of 3 after three sorts also requires that watch() makes no call when the callback is
  // registered.
  list.watch([&](const auto&) { ++redraws; });

  // Writes one character per column in key order, so key 2 shows at index 1. The ascending flag is
  // asked first: a column with both flags set would read as A.
  const auto flags = [&] {
    std::string text;
    for (const auto& column : model.columns) text += column.ascending() ? 'A' : column.descending() ? 'D' : '-';
    return text;
  };
  model.proxyListSort(list, 2, true);
  EXPECT_EQ(flags(), "-A-----");
  model.proxyListSort(list, 2, false);
  EXPECT_EQ(flags(), "-D-----");
  model.proxyListSort(list, 3, true);
  EXPECT_EQ(flags(), "--A----") << "another column starts ascending and clears the first";
  EXPECT_EQ(redraws, 3) << "each sort tells the table once";
  EXPECT_TRUE(model.columns[4].hover());

  model.clearSort();
  EXPECT_EQ(flags(), "-------");
  EXPECT_TRUE(model.columns[4].hover()) << "clearing the order leaves the pointer's flag";
}

// With fewer than two rows sortBy() returns before markOrder(). The arrow set by hand on column 1
// therefore has to survive a request for key 2, and column 2 must not gain one.
TEST(TableSortViewModelsTest, AListOfFewerThanTwoRowsKeepsItsOrderAndTheArrows) {
  for (std::size_t size : {0u, 1u}) {
    ProxyListSortViewModel model;
    model.columns[0].descending.set(true);
    std::vector<LineModel> rows = fourLines();
    rows.resize(size);
    Observable<std::vector<LineModel>> list(rows);
    model.proxyListSort(list, 2, true);
    EXPECT_TRUE(model.columns[0].descending()) << size << " rows";
    EXPECT_FALSE(model.columns[1].ascending()) << size << " rows";
  }
}

TEST(TableSortViewModelsTest, KeyValueRules) {
  struct Case {
    const char* what;
    // The specs are positional: city is the sixth value and sorts under key 5, so the runs of ""
    // merely fill the places before it.
    std::vector<LineSpec> rows;
    int key;
    Names ascending;
  };
  const Case cases[] = {
      {"a missing ping counts as 32", {{"p31", "1.1.1.1", "31"}, {"none", "1.1.1.1"}, {"p33", "1.1.1.1", "33"}}, 2,
       {"p31", "none", "p33"}},
      {"IP: only the first number counts, ties keep their order",
       {{"x", "10.9.9.9"}, {"y", "9.8.7.6"}, {"z", "10.1.1.1"}}, 1, {"y", "x", "z"}},
      {"IP: a value without a leading number comes first", {{"n", "10.0.0.1"}, {"bad", "abc"}, {"empty", ""}}, 1,
       {"bad", "empty", "n"}},
      {"texts are case-sensitive: upper case first", {{"am", "", "", "", "", "amsterdam"}, {"zu", "", "", "", "", "Zurich"}},
       5, {"zu", "am"}},
      {"a proper prefix comes first", {{"abc", "", "", "", "", "Abc"}, {"ab", "", "", "", "", "Ab"}}, 5, {"ab", "abc"}},
      // U+1F600 is a surrogate pair (D83D DE00) and comes before U+FF21 in UTF-16, though
      // after it in UTF-8 and in code points.
      {"texts compare by UTF-16 code units",
       {{"fullwidth", "", "", "", "", "\xEF\xBC\xA1"}, {"emoji", "", "", "", "", "\xF0\x9F\x98\x80"}}, 5,
       {"emoji", "fullwidth"}},
      {"a line without zip or ISP sorts as the empty text",
       {{"has", "", "", "", "", "", "100", "NTT"}, {"none", "", "", "", "", ""}}, 6, {"none", "has"}},
  };
  for (const auto& c : cases) {
    std::vector<LineModel> rows;
    for (const auto& spec : c.rows) rows.push_back(line(spec));
    ProxyListSortViewModel model;
    Observable<std::vector<LineModel>> list(rows);
    model.proxyListSort(list, c.key, true);
    EXPECT_EQ(order(list()), c.ascending) << c.what;
  }
}

// usable has three states, true, false and absent, and the sort has to treat the last two as
// equal. Bind time and online are passed as the texts the model holds.
TodayListModel today(std::string name, std::string ip, std::string bindTime, std::optional<bool> usable,
                     std::string online, std::string city = "") {
  TodayListModel row;
  row.sn = std::move(name);
  row.ip = CryptoUtils::brindleEncrypto(ip);
  row.bind_time = std::move(bindTime);
  row.usable = usable;
  row.online = std::move(online);
  row.city = std::move(city);
  return row;
}

TEST(TableSortViewModelsTest, TodayListKeys) {
  const std::vector<TodayListModel> rows = {
      today("u", "20.0.0.1", "1700000300", true, "1", "Osaka"),
      today("absent", "3.0.0.1", "1700000100", std::nullopt, "0", "Berlin"),
      today("no", "100.0.0.1", "1700000200", false, "1", "Austin"),
  };
  struct Case {
    int key;
    Names ascending;
  };
  // Under key 8 the rows "absent" (no value) and "no" (false) tie and stay in list order ahead of
  // "u". Under key 9 "u" and "no" tie on "1" and likewise keep their order behind "absent".
  const Case cases[] = {
      {1, {"absent", "u", "no"}},
      {4, {"no", "absent", "u"}},           // the city: the today list has no state key
      {7, {"absent", "no", "u"}},           // bind time
      {8, {"absent", "no", "u"}},           // not usable (false or absent) first
      {9, {"absent", "u", "no"}},           // online "0" before "1"
  };
  for (const auto& c : cases) {
    TodayListSortViewModel model;
    // A fresh copy for each case: keys 8 and 9 have ties, whose outcome depends on the order
    // before the sort.
    Observable<std::vector<TodayListModel>> list(rows);
    model.todayListSort(list, c.key, true);
    EXPECT_EQ(order(list()), c.ascending) << "key " << c.key;
    EXPECT_TRUE(model.columns[static_cast<std::size_t>(c.key - 1)].ascending());
  }
}

// Favourites hold their address as plain text, so it is not enciphered here as it is in line() and
// today().
FavoriteListModel favourite(std::string name, std::string plainIp, std::string online, std::string ping) {
  FavoriteListModel row;
  row.sn = std::move(name);
  row.ip = std::move(plainIp);
  row.online = std::move(online);
  row.ping = std::move(ping);
  return row;
}

TEST(TableSortViewModelsTest, FavouritesSortTheirPlainIpsAndTheUnfilteredListWhenItIsTheShownOne) {
  const std::vector<FavoriteListModel> rows = {favourite("a", "198.51.100.2", "1", "90"),
                                               favourite("b", "20.1.1.1", "0", "40"),
                                               favourite("c", "3.3.3.3", "1", "60")};
  FavoriteListSortViewModel model;
  Observable<std::vector<FavoriteListModel>> shown(rows);
  model.favoriteListSort(shown, 1, true);
  EXPECT_EQ(order(shown()), (Names{"c", "b", "a"}));
  // Starts from c, b, a. Descending puts online "1" first; c and a tie there and keep their
  // present order, not the order of the original rows, which gives c, a, b.
  model.favoriteListSort(shown, 8, false);
  EXPECT_EQ(order(shown()), (Names{"c", "a", "b"}));

  std::vector<FavoriteListModel> unfiltered = rows;
  // Here shown is c, a, b while unfiltered is still a, b, c. sortBy() copies the finished rows
  // over the second list; replaying the moves by position (2, 0, 1) would turn a, b, c into c, a,
  // b instead of b, c, a.
  model.favoriteListSort(shown, 2, true, &unfiltered);
  EXPECT_EQ(order(shown()), (Names{"b", "c", "a"}));
  EXPECT_EQ(order(unfiltered), (Names{"b", "c", "a"})) << "the unfiltered list is the shown one: it moves too";
}

// A sort view model whose key function is the test's own.
struct CountingSort : TableSortViewModel<1> {
  using TableSortViewModel::sortBy;
};

TEST(TableSortViewModelsTest, EachRowsKeyIsTakenOnceBeforeSorting) {
  std::vector<LineModel> rows;
  // 7919 and 500 share no factor, so i * 7919 % 500 takes each value from 0 to 499 once, in
  // scattered order: 0, 419, 338 and so on. The rows therefore need real sorting and have no ties.
  for (int i = 0; i < 500; ++i) rows.push_back(line({std::to_string(i), std::to_string(i * 7919 % 500) + ".0.0.1"}));
  Observable<std::vector<LineModel>> list(rows);
  int calls = 0;
  // CountingSort makes the protected sortBy() public, so the test can pass a key function that
  // counts its calls.
  CountingSort model;
  // Each call deciphers an address. Taken inside the comparison instead, the key would be computed
  // twice per compared pair, which for 500 rows is well over the 500 calls expected below.
  model.sortBy(list, 1, true, [&](const LineModel& row, int) -> SortKey {
    ++calls;
    return sortkeys::firstNumberOf(CryptoUtils::brindleDecrypto(row.ip));
  });
  EXPECT_EQ(calls, 500);
  // Neighbours in order mean that the whole list is; starting at 1 keeps i - 1 in range.
  for (std::size_t i = 1; i < list().size(); ++i) {
    EXPECT_LE(sortkeys::firstNumberOf(CryptoUtils::brindleDecrypto(list()[i - 1].ip)),
              sortkeys::firstNumberOf(CryptoUtils::brindleDecrypto(list()[i].ip)));
  }
}

}  // namespace
}  // namespace app
