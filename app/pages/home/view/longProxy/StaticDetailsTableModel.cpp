/*
 * Turns the observed package info into a flat five-column table, backed by a filtered copy of its
 * list. A change of the observable runs reset, which rebuilds the copy inside a model reset, and
 * data then answers each cell from it, taking the wording from text(). Row numbers, those given to
 * package() included, index the filtered copy and not the service's list.
 */
#include "pages/home/view/longProxy/StaticDetailsTableModel.h"

#include <QColor>

#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/ListRowLook.h"
#include "pages/home/view/longProxy/LongProxyListTableModel.h"

namespace app {

StaticDetailsTableModel::StaticDetailsTableModel(Observable<StaticInfoModel>& staticInfo, Translate tr, QObject* parent)
    : QAbstractTableModel(parent), staticInfo_(staticInfo), tr_(std::move(tr)) {
  reset(staticInfo_());
  watch_ = staticInfo_.watch([this](const StaticInfoModel& info) { reset(info); });
}

// The watch's callback captures this, so it must go before the model does; the observable has to
// outlive the model.
StaticDetailsTableModel::~StaticDetailsTableModel() { staticInfo_.unwatch(watch_); }

void StaticDetailsTableModel::reset(const StaticInfoModel& info) {
  beginResetModel();
  rows_.clear();
  if (info.lists) {
    for (const auto& package : *info.lists) {
      // Balances of 5, 0 and 2 give two rows, and row 1 is then the third package.
      if (package.balance > 0) rows_.push_back(package);
    }
  }
  endResetModel();
}

int StaticDetailsTableModel::rowCount(const QModelIndex& parent) const {
  // Cells have no children, so a valid parent gives 0 and the table stays flat.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int StaticDetailsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant StaticDetailsTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole: return text(package(index.row()), index.column());
    case Qt::ForegroundRole:
      return QColor(index.column() == operate ? ListRowLook::kAccent : ListRowLook::kNormal);
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    // "Local mainstream ISP" is longer than a fifth of the panel.
    case HomeListCell::kWrapRole: return index.column() == ispType;
    default: return {};
  }
}

QString StaticDetailsTableModel::text(const StaticInfoListModel& package, int column) const {
  switch (column) {
    case ispType: return LongProxyListTableModel::ispTypeText(package.isp_type, tr_);
    case region: return QString::fromStdString(package.country);
    case validity: return QString::fromStdString(package.pak_name);
    case balance: return QString::number(package.balance);
    default: return tr_("Use");
  }
}

}  // namespace app
