#pragma once
// The column sort state of the ISP pages' three tables: per sortable column, in key order,
// whether it is sorted ascending, descending, and whether the pointer is over its header.
// A successful load of the table clears the order (the rows stand in the server's order).
#include <array>
#include <cstddef>

#include "common/Observable.h"

namespace app {

struct ColumnSortState {
  Observable<bool> ascending{false};
  Observable<bool> descending{false};
  Observable<bool> hover{false};
};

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
};

// Keys: 1 IP, 2 ping, 3 country, 4 state, 5 city, 6 zip, 7 ISP.
class ProxyListSortViewModel : public TableSortViewModel<7> {};
// Keys: 1 IP, 2 ping, 3 country, 4 city, 5 zip, 6 ISP, 7 bind time, 8 usable, 9 online.
class TodayListSortViewModel : public TableSortViewModel<9> {};
// Keys: 1 IP, 2 ping, 3 country, 4 state, 5 city, 6 zip, 7 ISP, 8 online.
class FavoriteListSortViewModel : public TableSortViewModel<8> {};

}  // namespace app
