/*
 * Serves the favourites to a table view from two observed lists. Entries are read live from the
 * favourites list, while each row's bound port is looked up once per rebuild and kept in
 * boundPorts_, index for index with the entries. A change of either list triggers that rebuild
 * inside a model reset, and data() then combines both by row number.
 */
#include "pages/home/view/ispProxy/FavoriteListTableModel.h"

#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/ListRowLook.h"

namespace app {

FavoriteListTableModel::FavoriteListTableModel(Observable<std::vector<FavoriteListModel>>& rows,
                                               Observable<std::vector<PortForwardModel>>& ports, Translate tr,
                                               QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), ports_(ports), tr_(std::move(tr)) {
  rebuild();
  rowsWatch_ = rows_.watch([this](const auto&) { rebuild(); });
  portsWatch_ = ports_.watch([this](const auto&) { rebuild(); });
}

// The watchers capture this, so both must be gone before the model is; the lists are only
// referenced and may outlive it.
FavoriteListTableModel::~FavoriteListTableModel() {
  rows_.unwatch(rowsWatch_);
  ports_.unwatch(portsWatch_);
}

// Looks up every port again whichever list changed, which keeps boundPorts_ in step with the
// entries; an entry without a port still gets an empty slot.
void FavoriteListTableModel::rebuild() {
  beginResetModel();
  boundPorts_.clear();
  for (const auto& entry : rows_()) boundPorts_.push_back(boundPort(ports_(), entry.ip));
  endResetModel();
}

int FavoriteListTableModel::rowCount(const QModelIndex& parent) const {
  // Counts the cached ports, not the live list, so an accepted row always has a slot in
  // boundPorts_. A valid parent has no children, as the table is flat.
  return parent.isValid() ? 0 : static_cast<int>(boundPorts_.size());
}

int FavoriteListTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant FavoriteListTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() == remark) return {};
  const int at = index.row();
  const auto& port = boundPorts_[static_cast<std::size_t>(at)];
  switch (role) {
    case Qt::DisplayRole: return text(at, index.column());
    case Qt::ForegroundRole: return ListRowLook::rowColour(isOnline(at), port.has_value());
    case Qt::TextAlignmentRole:
      if (index.column() == online) return int(Qt::AlignCenter);
      return {};
    // The whole text of a place or provider the column may cut.
    case Qt::ToolTipRole:
      if (index.column() == state || index.column() == city || index.column() == zip || index.column() == isp) {
        return text(at, index.column());
      }
      return {};
    case HomeListCell::kTailRole:
      // A row bound to port 8001 gets the tail "(8001)"; an unbound one gets none.
      if (index.column() == ip && port) return QStringLiteral("(%1)").arg(QString::fromStdString(*port));
      return {};
    default: return {};
  }
}

QVariant FavoriteListTableModel::text(int at, int column) const {
  const FavoriteListModel& entry = row(at);
  switch (column) {
    case ip: return QString::fromStdString(entry.ip);
    // Only an absent ping becomes 32; one that is present but empty shows empty.
    case ping: return QString::fromStdString(entry.ping.value_or("32"));
    case country: return QString::fromStdString(entry.country);
    case state: return QString::fromStdString(entry.state);
    case city: return QString::fromStdString(entry.city);
    case zip: return QString::fromStdString(entry.postal);
    case isp: return QString::fromStdString(entry.isp);
    // Reached for the online column alone, since data() returns before this for remark.
    default: return isOnline(at) ? tr_("Online") : tr_("offline");
  }
}

}  // namespace app
