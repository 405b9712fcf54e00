#pragma once
// The column sort of the ISP pages' three tables: per sortable column, in key order, whether
// it is sorted ascending, descending, and whether the pointer is over its header; and the sort
// itself, which reorders the table's shown list by one numbered key. A successful load of the
// table clears the order (the rows then stand in the server's order).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/TodayListModel.h"

namespace app {

struct ColumnSortState {
  Observable<bool> ascending{false};
  Observable<bool> descending{false};
  Observable<bool> hover{false};
};

// One row's value under one key: numbers compare numerically, texts by their UTF-16 code
// units (so upper-case letters come before lower-case ones). Within a column every row gives
// the same kind.
using SortKey = std::variant<std::int64_t, std::u16string>;

namespace sortkeys {
// The number before the first "." of a dotted address; -1 (before every address) when that
// part is not a decimal number.
std::int64_t firstNumberOf(const std::string& ip);
// A dotted IPv4 address as one number that orders addresses by all four parts; a part that is
// missing or not a decimal number counts as below 0, so such addresses come first.
std::int64_t ipv4Order(const std::string& ip);
// The row's ping, 32 when it has none (or none that reads as a number).
std::int64_t pingOf(const std::optional<std::string>& ping);
std::u16string text(const std::string& utf8);
}  // namespace sortkeys

template <std::size_t Columns>
class TableSortViewModel {
 public:
  static constexpr std::size_t kColumns = Columns;

  // Every order flag off; the hover flags follow the pointer and stay.
  void clearSort() {
    for (auto& column : columns) {
      column.ascending.set(false);
      column.descending.set(false);
    }
  }

  // columns[key - 1] for the table's sort keys 1..Columns.
  std::array<ColumnSortState, Columns> columns;
  ColumnSortState& column(int key) { return columns.at(static_cast<std::size_t>(key - 1)); }
  const ColumnSortState& column(int key) const { return columns.at(static_cast<std::size_t>(key - 1)); }

 protected:
  // Sorts list by key, then tells its watchers. The keys are taken from every row once before
  // sorting, so the comparison is a fixed order whatever keyOf costs or returns. A list of
  // fewer than two rows is never compared: neither its order nor the flags change. When
  // sameRows is given it holds the same rows as list (the table shows its unfiltered list
  // itself) and takes the new order too.
  template <class Row, class KeyOf>
  void sortBy(Observable<std::vector<Row>>& list, int key, bool ascending, KeyOf keyOf,
              std::vector<Row>* sameRows = nullptr) {
    if (key < 1 || key > static_cast<int>(Columns) || list().size() < 2) return;
    std::vector<std::pair<SortKey, std::size_t>> keyed;
    keyed.reserve(list().size());
    for (std::size_t i = 0; i < list().size(); ++i) keyed.emplace_back(keyOf(list()[i], key), i);
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
      return ascending ? a.first < b.first : b.first < a.first;
    });
    markOrder(key, ascending);
    list.update([&](std::vector<Row>& rows) {
      std::vector<Row> sorted;
      sorted.reserve(rows.size());
      for (const auto& entry : keyed) sorted.push_back(std::move(rows[entry.second]));
      rows = std::move(sorted);
      if (sameRows) *sameRows = rows;
    });
  }

 private:
  void markOrder(int key, bool ascending) {
    for (std::size_t i = 0; i < Columns; ++i) {
      const bool sorted = static_cast<int>(i) == key - 1;
      columns[i].ascending.set(sorted && ascending);
      columns[i].descending.set(sorted && !ascending);
    }
  }
};

// Keys: 1 IP, 2 ping, 3 country, 4 state, 5 city, 6 zip, 7 ISP.
class ProxyListSortViewModel : public TableSortViewModel<7> {
 public:
  void proxyListSort(Observable<std::vector<LineModel>>& list, int key, bool ascending);
  static SortKey keyOf(const LineModel& row, int key);
};

// Keys: 1 IP, 2 ping, 3 country, 4 city, 5 zip, 6 ISP, 7 bind time, 8 usable, 9 online.
class TodayListSortViewModel : public TableSortViewModel<9> {
 public:
  void todayListSort(Observable<std::vector<TodayListModel>>& list, int key, bool ascending,
                     std::vector<TodayListModel>* sameRows = nullptr);
  static SortKey keyOf(const TodayListModel& row, int key);
};

// Keys: 1 IP, 2 ping, 3 country, 4 state, 5 city, 6 zip, 7 ISP, 8 online.
class FavoriteListSortViewModel : public TableSortViewModel<8> {
 public:
  void favoriteListSort(Observable<std::vector<FavoriteListModel>>& list, int key, bool ascending,
                        std::vector<FavoriteListModel>* sameRows = nullptr);
  static SortKey keyOf(const FavoriteListModel& row, int key);
};

}  // namespace app
