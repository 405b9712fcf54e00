/*
 * Draws the used list's two-line, password and action cells itself and leaves the other columns to
 * HomeListCell. paint() fills the row's tint and sets the font, then one of three painters draws
 * the content in the colour the model gives under Qt::ForegroundRole. The places of the link, the
 * icon and the eye come from static functions that the painters call too, so a press tested
 * against them meets what was drawn, provided the same cell, text and font metrics are passed.
 */
#include "pages/home/view/longProxy/LongUsedListCell.h"

#include <QFontInfo>
#include <QPainter>

#include <algorithm>
#include <QTextLayout>

#include "pages/home/view/longProxy/LongUsedListTableModel.h"
#include "resources/AppImages.h"

namespace app {

namespace {

// Both the cap on wrapped lines and the divisor that sizes their type, so raising it also shrinks
// the text.
constexpr int kMaxLines = 2;

// A model that answers nothing for the foreground role gives an invalid QVariant; the list's
// ordinary text colour then stands in.
QColor colourOf(const QModelIndex& index) {
  const QVariant colour = index.data(Qt::ForegroundRole);
  return colour.isValid() ? colour.value<QColor>() : QColor(HomeListCell::kText);
}

}  // namespace

// As wide as the text but as tall as the whole cell, so a press above or below the letters still
// counts. The metrics must be those of the font the link is drawn in.
QRect LongUsedListCell::linkRect(const QRect& cell, const QString& link, const QFontMetrics& metrics) {
  const QRect area = textRect(cell, false);
  return {area.left(), cell.top(), metrics.horizontalAdvance(link), cell.height()};
}

// QRect::right() is the last pixel inside, hence the + 1: a link 40 wide from x 100 ends at 139
// and the icon starts at 148. In a row 30 high it stands 4 below the top.
QRect LongUsedListCell::iconRect(const QRect& cell, const QString& link, const QFontMetrics& metrics) {
  const QRect text = linkRect(cell, link, metrics);
  return {text.right() + 1 + kIconGap, cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize};
}

// Placed from the right end, whatever the text: in a cell covering x 0 to 99 the eye covers 79 to
// 94.
QRect LongUsedListCell::eyeRect(const QRect& cell) {
  return {cell.right() - 4 - kEyeSize, cell.top() + (cell.height() - kEyeSize) / 2, kEyeSize, kEyeSize};
}

void LongUsedListCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Other columns leave here, before the painter is saved or anything is filled, so the base class
  // draws them from scratch.
  switch (index.column()) {
    case LongUsedListTableModel::ip:
    case LongUsedListTableModel::country:
    case LongUsedListTableModel::extractTime:
    case LongUsedListTableModel::expireTime:
    case LongUsedListTableModel::password:
    case LongUsedListTableModel::operate: break;
    default: return HomeListCell::paint(painter, option, index);
  }
  // The painters below change the pen and the font, and the view uses one painter for many cells;
  // restore() keeps those changes from reaching the next one.
  painter->save();
  painter->fillRect(option.rect, background(index.row(), hovered(index.row())));
  painter->setFont(option.font);
  switch (index.column()) {
    case LongUsedListTableModel::password: paintPassword(painter, option.rect, index); break;
    case LongUsedListTableModel::operate: paintOperate(painter, option.rect, index); break;
    default: paintTwoLines(painter, option.rect, index); break;
  }
  painter->restore();
}

// A text too long for its cell takes a second line: a time at its blank, the IP with its port
// anywhere (it carries a zero-width space after every character); what a third line would
// hold is cut with an ellipsis.
void LongUsedListCell::paintTwoLines(QPainter* painter, const QRect& cell, const QModelIndex& index) const {
  const QRect area = textRect(cell, false);
  const QString all = index.data().toString();
  painter->setPen(colourOf(index));
  if (painter->fontMetrics().horizontalAdvance(all) <= area.width()) {
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, all);
    return;
  }
  // Two lines stand in the row only in a smaller type.
  QFont font = painter->font();
  // Half the row less 2 pixels, and never larger than the current type: a row 30 high allows (30 -
  // 2) / 2 = 14 pixels. QFontInfo gives a pixel size even for a font set in points, where
  // QFont::pixelSize() gives -1.
  font.setPixelSize(std::min(QFontInfo(font).pixelSize(), (cell.height() - 2) / kMaxLines));
  painter->setFont(font);
  const QFontMetrics metrics(font);
  QTextLayout layout(all, font);
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(wrap);
  layout.beginLayout();
  QStringList lines;
  while (lines.size() < kMaxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The line holds its share of the text only once it has a width, so this must come before
    // textLength() is read.
    line.setLineWidth(area.width());
    const bool last = lines.size() == kMaxLines - 1;
    // The last line gets all the text that is left, not just what the layout put in it; otherwise
    // elidedText() would see a text that fits and add no ellipsis.
    lines.append(last ? metrics.elidedText(all.mid(line.textStart()), Qt::ElideRight, area.width())
                      : all.mid(line.textStart(), line.textLength()));
  }
  layout.endLayout();
  int top = area.top() + (area.height() - static_cast<int>(lines.size()) * metrics.height()) / 2;
  for (const QString& line : lines) {
    painter->drawText(QRect(area.left(), top, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
    top += metrics.height();
  }
}

void LongUsedListCell::paintPassword(QPainter* painter, const QRect& cell, const QModelIndex& index) const {
  const QRect eye = eyeRect(cell);
  // Gives up 20 pixels on the right, the eye's 16 and a gap of 4, so a long password is cut before
  // it runs under the eye.
  const QRect area = textRect(cell, false).adjusted(0, 0, -(kEyeSize + 4), 0);
  painter->setPen(colourOf(index));
  const QString text = painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, area.width());
  painter->drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text);
  painter->drawPixmap(eye, AppImages::pixmap(index.data(LongUsedListTableModel::kIconRole).toString()));
}

void LongUsedListCell::paintOperate(QPainter* painter, const QRect& cell, const QModelIndex& index) const {
  const QString link = index.data().toString();
  const QFontMetrics metrics = painter->fontMetrics();
  painter->setPen(colourOf(index));
  painter->drawText(linkRect(cell, link, metrics), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, link);
  painter->drawPixmap(iconRect(cell, link, metrics), AppImages::pixmap(index.data(LongUsedListTableModel::kIconRole).toString()));
}

}  // namespace app
