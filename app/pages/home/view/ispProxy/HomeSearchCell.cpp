/*
 * Paints a drop-down row from its index's display text and turns each kind of item into that text.
 * The painting is done from scratch, so a selected or focused row looks like the others and only
 * the pointer changes the colours. The searchCellText overloads pick the field by the item's type,
 * and staticIpTypeTexts runs the translation-key overload over the fixed type list.
 */
#include "pages/home/view/ispProxy/HomeSearchCell.h"

#include <QPainter>

#include "pages/home/view/ispProxy/HomeSearchViewModel.h"

namespace app {

void HomeSearchCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool hover = option.state.testFlag(QStyle::State_MouseOver);
  // The view paints its rows with one shared painter, so pen and font must not leak into the next
  // row.
  painter->save();
  painter->fillRect(option.rect, hover ? QColor(kHoverBackground) : QColor(Qt::white));
  painter->setPen(QColor(hover ? kHoverText : kText));
  painter->setFont(option.font);
  // Qt cuts a text at any character when it elides, so the zero-width spaces that let a
  // narrow cell break anywhere are not needed here.
  const QRect textRect = option.rect.adjusted(kTextInset, 0, -kTextInset, 0);
  // The inset comes off both sides: a cell 100 wide leaves 80 for the text, ellipsis included.
  const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  painter->restore();
}

QSize HomeSearchCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

QString searchCellText(const CountryModel& item) { return QString::fromStdString(item.code); }
QString searchCellText(const StateModel& item) { return QString::fromStdString(item.code); }
QString searchCellText(const CityModel& item) { return QString::fromStdString(item.code); }
QString searchCellText(const IspModel& item) { return QString::fromStdString(item.name); }
QString searchCellText(const PostalModel& item) { return QString::fromStdString(item.name); }
QString searchCellText(const StaticIpInfoModel& item) { return QString::fromStdString(item.country); }
QString searchCellText(const StaticIpInfoListModel& item) { return QString::fromStdString(item.pak_name); }
QString searchCellText(const SettingLanguageModel& item) { return QString::fromStdString(item.name); }

QString searchCellText(const std::string& key, const std::function<QString(std::string_view)>& tr) { return tr(key); }

// The texts are translated at the time of the call, so a list already built keeps its old wording
// after a language change until this is called again.
QStringList staticIpTypeTexts(const std::function<QString(std::string_view)>& tr) {
  QStringList types;
  for (const std::string& key : HomeSearchViewModel::staticIpTypes()) types.append(searchCellText(key, tr));
  return types;
}

}  // namespace app
