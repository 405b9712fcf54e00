#include "pages/home/view/ispProxy/HomeListCell.h"

#include <QPainter>

namespace app {

namespace {
constexpr int kTextInset = 12;
}  // namespace

HomeListCell::HomeListCell(std::function<int()> hoveredRow, QObject* parent)
    : QStyledItemDelegate(parent), hoveredRow_(std::move(hoveredRow)) {}

QColor HomeListCell::background(int row, bool hovered) {
  if (hovered) return QColor(kHoverTint);
  return row % 2 == 1 ? QColor(kTint) : QColor(Qt::white);
}

void HomeListCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  painter->fillRect(option.rect, background(index.row(), hoveredRow_ && hoveredRow_() == index.row()));
  painter->setPen(QColor(kText));
  painter->setFont(option.font);
  const QRect textRect = option.rect.adjusted(kTextInset, 0, -4, 0);
  const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter->restore();
}

QSize HomeListCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

}  // namespace app
