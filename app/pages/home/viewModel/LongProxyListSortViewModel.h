#pragma once
// The sort state of the static IP list: keys 1 "ProxyIP", 2 "Ping", 3 "Country", 4 "state",
// 5 "City".
#include <vector>

#include "pages/home/view/ispProxy/TableSortViewModels.h"
#include "pages/home/model/LineModel.h"

namespace app {

class LongProxyListSortViewModel : public TableSortViewModel<5> {
 public:
  enum Key { kProxyIp = 1, kPing, kCountry, kState, kCity };

  // Sorts the list in place and tells its watchers once. The header passes the negation of
  // the key's ascending flag.
  void proxyListSort(Observable<std::vector<LineModel>>& list, int key, bool ascending);
};

}  // namespace app
