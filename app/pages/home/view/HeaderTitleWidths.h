#pragma once
// Column widths for a table whose header shows the titles (its own header view, or the sortable
// header of the lists): every column at least as wide as its title needs in the header's style
// (in the sortable header, on at most two lines), the room for that taken from the columns that
// have more than their titles need, in proportion to what they have over. The total stays that
// of the widths wished; where it cannot hold every title, each column that has room over gives
// it all.
#include <QHeaderView>

#include <vector>

namespace app {

class SortableHeader;

std::vector<int> widthsKeepingTitles(const QHeaderView& header, std::vector<int> wished);
std::vector<int> widthsKeepingTitles(const SortableHeader& header, std::vector<int> wished);

}  // namespace app
