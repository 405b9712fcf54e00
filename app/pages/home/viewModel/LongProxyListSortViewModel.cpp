/*
 * Gives the shared sortBy a function that turns a line and a key number into a comparable SortKey,
 * so one routine covers the IP, ping and text columns.
 */
#include "pages/home/viewModel/LongProxyListSortViewModel.h"

#include "pages/home/controller/PortBindingForm.h"

namespace app {
namespace {

using sortkeys::text;

SortKey keyOf(const LineModel& line, int key) {
  switch (key) {
    // Every part counts: 10.0.0.1 comes after 9.255.0.1 and 10.0.0.2 after 10.0.0.1.
    case LongProxyListSortViewModel::kProxyIp: return sortkeys::ipv4Order(decipheredOrEmpty(line.ip));
    case LongProxyListSortViewModel::kPing: return sortkeys::pingOf(line.ping);
    case LongProxyListSortViewModel::kCountry: return text(line.country);
    case LongProxyListSortViewModel::kState: return text(line.state);
    // Key 5 lands here, and so would a number outside 1 to 5, so a new key needs a case of its
    // own.
    default: return text(line.city);
  }
}

}  // namespace

void LongProxyListSortViewModel::proxyListSort(Observable<std::vector<LineModel>>& list, int key, bool ascending) {
  sortBy(list, key, ascending, keyOf);
}

}  // namespace app
