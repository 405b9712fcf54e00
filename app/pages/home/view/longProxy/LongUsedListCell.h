#pragma once
// How a row of the used list is drawn: as every list row (30 points, tints, the row's colour),
// with cells of their own: the IP, the country and the two times on up to two lines; the
// password centred with its eye at the cell's right end; the action link in the accent blue
// with its icon beside it. Where
// the link, the icon and the eye stand is said here too, for the page's presses.
#include <QFontMetrics>

#include "pages/home/view/ispProxy/HomeListCell.h"

namespace app {

class LongUsedListCell : public HomeListCell {
 public:
  static constexpr int kIconSize = 22;
  static constexpr int kEyeSize = 16;
  static constexpr int kIconGap = 8;

  using HomeListCell::HomeListCell;

  static QRect linkRect(const QRect& cell, const QString& link, const QFontMetrics& metrics);
  static QRect iconRect(const QRect& cell, const QString& link, const QFontMetrics& metrics);
  static QRect eyeRect(const QRect& cell);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void paintTwoLines(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
  void paintPassword(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
  void paintOperate(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
};

}  // namespace app
