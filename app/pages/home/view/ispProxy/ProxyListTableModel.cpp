/*
 * Serves an observed list of lines as table cells, with a side cache holding one slot per row for
 * the masked IP. A change of the list empties the slots inside a model reset, and text() fills a
 * slot when its cell is first asked for. The row count is the cache's size and not the list's, so
 * views see it change only between the begin and end of a reset. Requests for more rows go to the
 * two callbacks.
 */
#include "pages/home/view/ispProxy/ProxyListTableModel.h"

#include <QStringList>

#include "pages/home/controller/PortBindingForm.h"

namespace app {

QString ProxyListTableModel::maskedIp(const std::string& plainIp) {
  const QString ip = QString::fromStdString(plainIp);
  const QStringList parts = ip.split(QLatin1Char('.'));
  // An empty text splits into one part and so gives an empty cell, not a bare mask.
  if (parts.size() <= 2) return ip;
  return parts[0] + QLatin1Char('.') + parts[1] + QStringLiteral(".***.***");
}

ProxyListTableModel::ProxyListTableModel(Observable<std::vector<LineModel>>& lines, QObject* parent)
    : QAbstractTableModel(parent), lines_(lines), shownIps_(lines().size()) {
  watch_ = lines_.watch([this](const std::vector<LineModel>& rows) {
    beginResetModel();
    shownIps_.assign(rows.size(), std::nullopt);
    endResetModel();
  });
}

// The list must outlive the model; a watch left behind would call a lambda holding a dead pointer.
ProxyListTableModel::~ProxyListTableModel() { lines_.unwatch(watch_); }

void ProxyListTableModel::setFetchMore(std::function<bool()> canFetchMore, std::function<void()> fetchMore) {
  canFetchMore_ = std::move(canFetchMore);
  fetchMore_ = std::move(fetchMore);
}

int ProxyListTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shownIps_.size());
}

int ProxyListTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ProxyListTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  return text(index.row(), index.column());
}

QString ProxyListTableModel::text(int row, int column) const {
  const LineModel& shown = line(row);
  switch (column) {
    case ip: {
      auto& cached = shownIps_[static_cast<std::size_t>(row)];
      // The optional tells a row not yet read from one whose IP is empty, so an empty result is
      // kept too and not deciphered again at each repaint.
      if (!cached) cached = maskedIp(decipheredOrEmpty(shown.ip));
      return *cached;
    }
    case ping: return QString::fromStdString(shown.ping.value_or("32"));
    case country: return QString::fromStdString(shown.country);
    case state: return QString::fromStdString(shown.state);
    case city: return QString::fromStdString(shown.city);
    case zip: return QString::fromStdString(shown.postal.value_or(""));
    // Drawn on one line and cut with an ellipsis at any character.
    default: return QString::fromStdString(shown.isp.value_or(""));
  }
}

bool ProxyListTableModel::canFetchMore(const QModelIndex& parent) const {
  // Until setFetchMore has been called the callback is empty and the model reports nothing more to
  // load.
  return !parent.isValid() && canFetchMore_ && canFetchMore_();
}

void ProxyListTableModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid() && fetchMore_) fetchMore_();
}

}  // namespace app
