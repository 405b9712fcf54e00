#pragma once
// Column widths for a table whose own header shows the titles: every column at least as wide as
// its section needs for its title in the header's style, the room for that taken from the
// columns that have more than their titles need, in proportion to what they have over. The
// total stays that of the widths wished; where it cannot hold every title, each column that
// has room over gives it all.
#include <QHeaderView>

#include <vector>

namespace app {

std::vector<int> widthsKeepingTitles(const QHeaderView& header, std::vector<int> wished);

}  // namespace app
