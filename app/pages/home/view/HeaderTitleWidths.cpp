/*
 * Moves width between table columns so that titles fit. Both public functions collect the least
 * width of each column from their kind of header and leave the rest to widthsKeeping, which takes
 * from the wide columns exactly what it gives to the narrow ones.
 */
#include "pages/home/view/HeaderTitleWidths.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "pages/home/view/ispProxy/SortableHeader.h"

namespace app {

namespace {

// amount in whole points over the columns in proportion to weights, none above its weight;
// amount is at most the weights' sum.
std::vector<int> sharesOf(int amount, const std::vector<int>& weights) {
  const int total = std::accumulate(weights.begin(), weights.end(), 0);
  std::vector<int> shares(weights.size(), 0);
  if (total == 0) return shares;
  int given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    shares[i] = weights[i] * amount / total;
    given += shares[i];
  }
  // Rounding down can leave a rest, handed out one point at a time: 10 over weights 7, 7, 7 gives
  // 3 each, then the first gets the tenth point.
  for (std::size_t i = 0; given < amount; i = (i + 1) % weights.size()) {
    if (shares[i] < weights[i]) {
      ++shares[i];
      ++given;
    }
  }
  return shares;
}

// Each column at least its least width where the others can spare it.
std::vector<int> widthsKeeping(const std::vector<int>& least, std::vector<int> wished) {
  std::vector<int> missing(wished.size());
  std::vector<int> over(wished.size());
  for (std::size_t i = 0; i < wished.size(); ++i) {
    missing[i] = std::max(0, least[i] - wished[i]);
    over[i] = std::max(0, wished[i] - least[i]);
  }
  // No more moves than the others can spare: least 50 and 80 with 60 and 60 wished lack 20 but
  // have only 10 over, giving 50 and 70.
  const int moved = std::min(std::accumulate(missing.begin(), missing.end(), 0), std::accumulate(over.begin(), over.end(), 0));
  const std::vector<int> gained = sharesOf(moved, missing);
  const std::vector<int> given = sharesOf(moved, over);
  for (std::size_t i = 0; i < wished.size(); ++i) wished[i] += gained[i] - given[i];
  return wished;
}

}  // namespace

std::vector<int> widthsKeepingTitles(const QHeaderView& header, std::vector<int> wished) {
  std::vector<int> least(wished.size());
  // sectionSizeHint is -1 for a section the header does not have; such a column then needs no
  // width.
  for (std::size_t i = 0; i < wished.size(); ++i) least[i] = std::max(0, header.sectionSizeHint(static_cast<int>(i)));
  return widthsKeeping(least, std::move(wished));
}

std::vector<int> widthsKeepingTitles(const SortableHeader& header, std::vector<int> wished) {
  std::vector<int> least(wished.size());
  for (std::size_t i = 0; i < wished.size(); ++i) least[i] = header.leastWidth(static_cast<int>(i));
  return widthsKeeping(least, std::move(wished));
}

}  // namespace app
