/*
 * Sorts the used list through the shared sortBy, with usedListKey choosing what to compare for a
 * column.
 */
#include "pages/home/viewModel/LongUsedListSortViewModel.h"

namespace app {
namespace {

using sortkeys::text;

SortKey usedListKey(const UsedListModel& used, int column) {
  switch (column) {
    // The IP goes to ipv4Order as it is, while the static IP list has to decipher its own first.
    case LongUsedListSortViewModel::kProxyIp: return sortkeys::ipv4Order(used.ip);
    case LongUsedListSortViewModel::kCountry: return text(used.country);
    case LongUsedListSortViewModel::kState: return text(used.state);
    case LongUsedListSortViewModel::kCity: return text(used.city);
    // The service's time texts ("2026-12-16 11:07:46") sort as texts.
    case LongUsedListSortViewModel::kExtractTime: return text(used.create_time);
    // Column 6 and unlisted numbers land here; expire times compare as text, so "10 days" precedes
    // "9 days".
    default: return text(used.expire_time);
  }
}

}  // namespace

void LongUsedListSortViewModel::usedListSort(Observable<std::vector<UsedListModel>>& list, int column,
                                             bool ascending) {
  sortBy(list, column, ascending, usedListKey);
}

}  // namespace app
