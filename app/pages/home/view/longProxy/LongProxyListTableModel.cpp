/*
 * Presents the static proxy lines as a flat, read-only table over an observable list owned
 * elsewhere. Each replacement of the list resets the model, which then reads the new lines on
 * demand. The watch is taken in the constructor and released in the destructor, so the list has to
 * outlive the model.
 */
#include "pages/home/view/longProxy/LongProxyListTableModel.h"

#include "pages/home/controller/PortBindingForm.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"
#include "pages/home/view/ispProxy/ProxyListTableModel.h"

namespace app {

QString LongProxyListTableModel::ispTypeText(const std::optional<std::int64_t>& ispType, const Translate& tr) {
  // A line without a type and a type without a key both end as an empty key, which gives an empty
  // cell without asking for a translation.
  const std::string key = ispType ? HomeSearchViewModel::staticIpTypeKey(*ispType) : "";
  return key.empty() ? QString() : tr(key);
}

LongProxyListTableModel::LongProxyListTableModel(Observable<std::vector<LineModel>>& lines, Translate tr,
                                                 QObject* parent)
    : QAbstractTableModel(parent), lines_(lines), tr_(std::move(tr)), rows_(lines().size()) {
  // The list already holds the new lines when this runs. rows_ keeps the old count until the reset
  // has begun, so the view does not see the count change outside a reset.
  watch_ = lines_.watch([this](const std::vector<LineModel>& rows) {
    beginResetModel();
    rows_ = rows.size();
    endResetModel();
  });
}

// Without this, the next replacement of the list would call into a destroyed model.
LongProxyListTableModel::~LongProxyListTableModel() { lines_.unwatch(watch_); }

int LongProxyListTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_);
}

int LongProxyListTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant LongProxyListTableModel::data(const QModelIndex& index, int role) const {
  // Keeps line() within the list, and its row check uses the count of the last reset.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole: return text(index.row(), index.column());
    // Some languages word "Local mainstream ISP" longer than a sixth of the list.
    case HomeListCell::kWrapRole: return index.column() == ispType;
    // An empty value leaves fonts, colours and alignment to the view's defaults.
    default: return {};
  }
}

QString LongProxyListTableModel::text(int row, int column) const {
  const LineModel& shown = line(row);
  switch (column) {
    // Text that is not brindle text shows as an empty IP: a wrong text is never shown as an IP.
    case ip: return ProxyListTableModel::maskedIp(decipheredOrEmpty(shown.ip));
    case ispType: return ispTypeText(shown.isp_type, tr_);
    // A line without a ping shows "32", the same text as in the table of change candidates.
    case ping: return QString::fromStdString(shown.ping.value_or("32"));
    case country: return QString::fromStdString(shown.country);
    case state: return QString::fromStdString(shown.state);
    // Stands for the city, the one column left, since a valid index stays below kColumns.
    default: return QString::fromStdString(shown.city);
  }
}

}  // namespace app
