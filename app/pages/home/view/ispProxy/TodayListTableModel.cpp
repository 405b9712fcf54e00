/*
 * Presents the today list to a Qt table by joining three observables: the entries, the port
 * bindings and the batch mode. rebuild() caches the deciphered IP and the bound port of each row,
 * while data() reads the remaining fields from the entries themselves. Both are addressed by the
 * same row number, so they have to change together. A change to any of the observables runs
 * rebuild() inside a model reset, which makes the views ask again; a column sort arrives the same
 * way, as a reordered list.
 */
#include "pages/home/view/ispProxy/TodayListTableModel.h"

#include <QDateTime>
#include <QPixmap>

#include <charconv>

#include "pages/home/controller/PortBindingForm.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/ListRowLook.h"
#include "resources/AppImages.h"

namespace app {

// Accepts the text as a whole or not at all. "12a" stops early and fails on stop != end, " 12"
// fails because from_chars skips no spaces, and a number too large for long long fails through
// error.
QString TodayListTableModel::extractionTime(const std::string& bindTime) {
  long long seconds = 0;
  const auto* end = bindTime.data() + bindTime.size();
  const auto [stop, error] = std::from_chars(bindTime.data(), end, seconds);
  if (bindTime.empty() || error != std::errc() || stop != end) return {};
  return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("MM-dd HH:mm:ss"));
}

TodayListTableModel::TodayListTableModel(Observable<std::vector<TodayListModel>>& rows,
                                         Observable<std::vector<PortForwardModel>>& ports, Observable<bool>& batchMode,
                                         Translate tr, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), ports_(ports), batchMode_(batchMode), tr_(std::move(tr)) {
  // Fills the cache first; the watches then cover later changes. Their order is fixed, since the
  // destructor takes 0 for the rows, 1 for the ports and 2 for the batch mode.
  rebuild();
  watches_ = {rows_.watch([this](const auto&) { rebuild(); }), ports_.watch([this](const auto&) { rebuild(); }),
              batchMode_.watch([this](bool) { rebuild(); })};
}

TodayListTableModel::~TodayListTableModel() {
  // The callbacks hold this, so they must be gone before the model is. The observables are held by
  // reference and have to outlive it.
  rows_.unwatch(watches_[0]);
  ports_.unwatch(watches_[1]);
  batchMode_.unwatch(watches_[2]);
}

void TodayListTableModel::rebuild() {
  beginResetModel();
  shown_.clear();
  shown_.reserve(rows_().size());
  for (const auto& entry : rows_()) {
    std::string ip = decipheredOrEmpty(entry.ip);
    // The port is looked up by the deciphered address, and before ip is moved into the cache.
    auto port = boundPort(ports_(), ip);
    shown_.push_back({std::move(ip), std::move(port)});
  }
  endResetModel();
}

int TodayListTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children in a flat table. The count is that of the
  // last reset.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TodayListTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TodayListTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int at = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: return text(at, column);
    case Qt::ForegroundRole: return colour(at, column);
    case Qt::TextAlignmentRole:
      if (column == usable || column == online) return int(Qt::AlignCenter);
      return {};
    case Qt::ToolTipRole:
      if (column == state || column == city || column == zip || column == isp) return text(at, column);
      return {};
    case Qt::DecorationRole:
      if (column != ip || !batchMode_()) return {};
      // isChecked is read when the cell is drawn, but the model signals nothing between resets, so
      // a new tick shows once the list tells its watchers.
      return AppImages::pixmap(row(at).isChecked ? QStringLiteral("images/delete_selected.png")
                                                 : QStringLiteral("images/delete_unselected.png"));
    case HomeListCell::kTailRole: {
      if (column != ip) return {};
      // An "api" entry bound to port 8080 gives "API (8080)", an unbound one "API ", and any other
      // bound entry "(8080)".
      QString tail;
      if (row(at).cate == "api") tail += QStringLiteral("API ");
      if (const auto& port = shown_[static_cast<std::size_t>(at)].port) {
        tail += QStringLiteral("(%1)").arg(QString::fromStdString(*port));
      }
      return tail;
    }
    default: return {};
  }
}

QVariant TodayListTableModel::text(int at, int column) const {
  const TodayListModel& entry = row(at);
  switch (column) {
    case ip: return QString::fromStdString(plainIp(at));
    // A missing ping shows the same 32 the column sort assumes for it, so the row stands where its
    // shown value belongs.
    case ping: return QString::fromStdString(entry.ping.value_or("32"));
    case country: return QString::fromStdString(entry.country);
    case state: return QString::fromStdString(entry.state);
    case city: return QString::fromStdString(entry.city);
    case zip: return QString::fromStdString(entry.postal);
    case isp: return QString::fromStdString(entry.isp);
    case extractTime: return extractionTime(entry.bind_time);
    // Shown as written in every language.
    case usable: return entry.usable.value_or(false) ? QStringLiteral("True") : QStringLiteral("False");
    default: return isOnline(at) ? tr_("Online") : tr_("offline");
  }
}

QVariant TodayListTableModel::colour(int at, int column) const {
  const bool up = isOnline(at);
  // This cell needs both: an online row whose usable is false or absent gets kOffline here, while
  // its other cells follow rowColour().
  if (column == usable) {
    return QColor(up && row(at).usable.value_or(false) ? ListRowLook::kDark : ListRowLook::kOffline);
  }
  return ListRowLook::rowColour(up, shown_[static_cast<std::size_t>(at)].port.has_value());
}

}  // namespace app
