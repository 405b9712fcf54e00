/*
 * Presents the change candidates as a flat, read-only table on top of an observable list that it
 * refers to but does not own. A watch on the list resets the model at each replacement, and data()
 * then reads the lines afresh. The row count is kept apart from the list and moves only inside a
 * reset, as Qt requires. The list must outlive the model.
 */
#include "pages/home/view/longProxy/LongChangeIpTableModel.h"

#include <QColor>

#include "pages/home/controller/PortBindingForm.h"
#include "pages/home/view/ispProxy/ListRowLook.h"
#include "pages/home/view/ispProxy/ProxyListTableModel.h"

namespace app {

// watch_ is the last member, so it starts after rows_ is set and is destroyed before the members
// its callback uses.
LongChangeIpTableModel::LongChangeIpTableModel(Observable<std::vector<LineModel>>& lines, Translate tr, QObject* parent)
    : QAbstractTableModel(parent),
      lines_(lines),
      tr_(std::move(tr)),
      rows_(lines().size()),
      watch_(lines, [this](const std::vector<LineModel>& rows) { reset(rows.size()); }) {}

// Until the reset the table still counts the rows it showed.
void LongChangeIpTableModel::reset(std::size_t rows) {
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

int LongChangeIpTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_);
}

int LongChangeIpTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// Text that is not brindle text shows as an empty IP: a wrong text is never shown as an IP.
QString LongChangeIpTableModel::maskedIp(int row) const {
  return ProxyListTableModel::maskedIp(decipheredOrEmpty(line(row).ip));
}

QVariant LongChangeIpTableModel::data(const QModelIndex& index, int role) const {
  // Guards line(), which indexes the list without a check of its own.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return text(index.row(), index.column());
  if (role == Qt::ForegroundRole && index.column() == operate) return QColor(ListRowLook::kAccent);
  return {};
}

QString LongChangeIpTableModel::text(int row, int column) const {
  const LineModel& shown = line(row);
  switch (column) {
    case ip: return maskedIp(row);
    case ping: return QString::fromStdString(shown.ping.value_or("32"));
    case country: return QString::fromStdString(shown.country);
    case state: return QString::fromStdString(shown.state);
    case city: return QString::fromStdString(shown.city);
    // Reached for operate, the one column whose text does not come from the line.
    default: return tr_("change");
  }
}

}  // namespace app
