#pragma once
// One row of a drop-down list: the item's text on one line, cut with an ellipsis, on white,
// tinted and drawn blue while the pointer is over it. The texts of the item kinds the
// drop-downs show are here too, so every drop-down names its items the same way.
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <string>
#include <string_view>

#include "pages/home/model/LocationModels.h"
#include "pages/home/model/SettingLanguageModel.h"
#include "pages/home/model/StaticModels.h"

namespace app {

class HomeSearchCell : public QStyledItemDelegate {
 public:
  static constexpr int kRowHeight = 30;
  // Before and after the text.
  static constexpr int kTextInset = 10;
  static constexpr const char* kText = "#4E5969";
  static constexpr const char* kHoverText = "#0086FF";
  static constexpr const char* kHoverBackground = "#F2F6FF";

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The text a row shows for its item.
QString searchCellText(const CountryModel& item);
QString searchCellText(const StateModel& item);
QString searchCellText(const CityModel& item);
QString searchCellText(const IspModel& item);
QString searchCellText(const PostalModel& item);
QString searchCellText(const StaticIpInfoModel& item);
QString searchCellText(const StaticIpInfoListModel& item);
QString searchCellText(const SettingLanguageModel& item);
// A text item is a translation key: it shows its translation.
QString searchCellText(const std::string& key, const std::function<QString(std::string_view)>& tr);
// The rows of a static-IP type list: each type as the language shown words it.
QStringList staticIpTypeTexts(const std::function<QString(std::string_view)>& tr);

}  // namespace app
