/*
 * Paints the table's cells in full: row background, optional mark, then the text with an optional
 * tail. What to draw comes from the model's roles, and the hovered row from a callback, so the
 * delegate keeps no state of its own about the rows. paint takes its geometry from markRect and
 * textRect, which have to agree on the inset.
 */
#include "pages/home/view/ispProxy/HomeListCell.h"

#include <QPainter>
#include <QPixmap>

#include "pages/home/view/HomeWidgets.h"

namespace app {

HomeListCell::HomeListCell(std::function<int()> hoveredRow, QObject* parent)
    : QStyledItemDelegate(parent), hoveredRow_(std::move(hoveredRow)) {}

// Hover wins over the striping; otherwise row 0 is white, row 1 tinted, and so on in turn.
QColor HomeListCell::background(int row, bool hovered) {
  if (hovered) return QColor(kHoverTint);
  return row % 2 == 1 ? QColor(kTint) : QColor(Qt::white);
}

QRect HomeListCell::markRect(const QRect& cell) {
  return {cell.left() + kTextInset, cell.top() + (cell.height() - kMarkSize) / 2, kMarkSize, kMarkSize};
}

QRect HomeListCell::textRect(const QRect& cell, bool withMark) {
  const int left = kTextInset + (withMark ? kMarkSize + kMarkGap : 0);
  return cell.adjusted(left, 0, -4, 0);
}

void HomeListCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The painter is shared with the other cells, so each way out restores its font and pen.
  painter->save();
  painter->fillRect(option.rect, background(index.row(), hovered(index.row())));
  const QVariant mark = index.data(Qt::DecorationRole);
  if (mark.canConvert<QPixmap>()) painter->drawPixmap(markRect(option.rect), mark.value<QPixmap>());
  const QRect area = textRect(option.rect, mark.isValid());
  const QVariant colour = index.data(Qt::ForegroundRole);
  const QVariant alignment = index.data(Qt::TextAlignmentRole);
  const Qt::Alignment align =
      alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A cell's own font only adds its underline to the table's font.
  QFont font = option.font;
  if (const QVariant own = index.data(Qt::FontRole); own.isValid()) font.setUnderline(own.value<QFont>().underline());
  painter->setFont(font);
  const QFontMetrics metrics = painter->fontMetrics();
  // The tail stays whole; the text before it gives way.
  const QString tail = index.data(kTailRole).toString();
  const int tailWidth = tail.isEmpty() ? 0 : kTailGap + metrics.horizontalAdvance(tail);
  const QString whole = index.data().toString();
  painter->setPen(colour.isValid() ? colour.value<QColor>() : QColor(kText));
  // Only a cell without a tail may wrap, and only when its text does not fit on one line.
  if (tail.isEmpty() && index.data(kWrapRole).toBool() && wholeTextWidth(font, whole) > area.width()) {
    painter->drawText(area, align | Qt::TextWordWrap, whole);
    painter->restore();
    return;
  }
  // With 100 points of room and 30 for tail and gap, the text is cut to 70. A tail wider than the
  // cell leaves 0 and not a negative width.
  const QString text = metrics.elidedText(whole, Qt::ElideRight, std::max(0, area.width() - tailWidth));
  painter->drawText(area, align | Qt::TextSingleLine, text);
  if (!tail.isEmpty()) {
    // The tail follows the text as drawn, after any shortening.
    const int textWidth = metrics.horizontalAdvance(text) + kTailGap;
    painter->setPen(QColor(kTailColour));
    painter->drawText(area.adjusted(textWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(tail, Qt::ElideRight, area.width() - textWidth));
  }
  painter->restore();
}

QSize HomeListCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The height is fixed, so wrapped text must fit into it and does not make the row taller.
  return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

}  // namespace app
