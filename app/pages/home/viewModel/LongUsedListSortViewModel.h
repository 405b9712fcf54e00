#pragma once
// The sort state of the static used list: columns 1 "ProxyIP", 2 "Country", 3 "state",
// 4 "City", 5 "Extract Time", 6 "Expire Time".
#include <vector>

#include "pages/home/view/ispProxy/TableSortViewModels.h"
#include "pages/home/model/UsedListModel.h"

namespace app {

class LongUsedListSortViewModel : public TableSortViewModel<6> {
 public:
  enum Column { kProxyIp = 1, kCountry, kState, kCity, kExtractTime, kExpireTime };

  // Sorts the list in place and tells its watchers once. The header passes the negation of
  // the column's ascending flag.
  void usedListSort(Observable<std::vector<UsedListModel>>& list, int column, bool ascending);
};

}  // namespace app
