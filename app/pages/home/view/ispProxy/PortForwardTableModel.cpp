/*
 * Presents the port-forward list as a table, one row per port, with texts, colours and the tag
 * after the local address given by role. Changes of the ports or of the device address reset the
 * whole model. The bound IP of a row decides its state word, whether its action cells have text,
 * and whether its IP cell looks like a link under the pointer.
 */
#include "pages/home/view/ispProxy/PortForwardTableModel.h"

#include <QColor>
#include <QFont>

#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/ListRowLook.h"

namespace app {

PortForwardTableModel::PortForwardTableModel(Observable<std::vector<PortForwardModel>>& ports,
                                             Observable<std::string>& deviceIp, std::function<std::string()> host,
                                             Translate tr, QObject* parent)
    : QAbstractTableModel(parent), ports_(ports), deviceIp_(deviceIp), host_(std::move(host)), tr_(std::move(tr)) {
  rows_ = static_cast<int>(ports_().size());
  portsWatch_ = ports_.watch([this](const auto&) { reset(); });
  // The address is in every row, so a new device resets them all. The text itself comes from
  // host_(); deviceIp_ serves here only as the signal.
  deviceWatch_ = deviceIp_.watch([this](const auto&) { reset(); });
}

// The watchers capture this and must be removed before the model goes; both observables therefore
// have to outlive it.
PortForwardTableModel::~PortForwardTableModel() {
  ports_.unwatch(portsWatch_);
  deviceIp_.unwatch(deviceWatch_);
}

void PortForwardTableModel::reset() {
  beginResetModel();
  // The row count changes only between begin and end of the reset, so views never see a count they
  // were not told about. The hovered row is forgotten, as its number may now mean another port.
  rows_ = static_cast<int>(ports_().size());
  hoveredBindIp_ = -1;
  endResetModel();
}

bool PortForwardTableModel::isBound(int row) const {
  const auto& ip = entry(row).bindIP;
  return ip && !ip->empty();
}

void PortForwardTableModel::setHoveredBindIp(int row) {
  if (row == hoveredBindIp_) return;
  const int before = hoveredBindIp_;
  hoveredBindIp_ = row;
  // Repaints the cell left and the cell entered. Going from -1 to 3 signals row 3 alone, from 3 to
  // 5 both; a row past the end is skipped.
  for (int changed : {before, row}) {
    if (changed >= 0 && changed < rows_) emit dataChanged(index(changed, bindIp), index(changed, bindIp));
  }
}

int PortForwardTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int PortForwardTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant PortForwardTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const int row = index.row();
  const int column = index.column();
  // Blue and underlined only where there is an IP; a free row's empty cell stays plain.
  const bool hovered = column == bindIp && row == hoveredBindIp_ && isBound(row);
  switch (role) {
    case Qt::DisplayRole: return text(row, column);
    case Qt::ForegroundRole:
      if (column == operate || column == copy || hovered) return QColor(ListRowLook::kAccent);
      return QColor(ListRowLook::kNormal);
    case Qt::FontRole:
      if (!hovered) return {};
      {
        QFont font;
        font.setUnderline(true);
        return font;
      }
    case Qt::TextAlignmentRole:
      if (column == operate || column == copy || column == state) return int(Qt::AlignCenter);
      return {};
    // The whole city, which its column may cut.
    case Qt::ToolTipRole:
      if (column == city) return text(row, column);
      return {};
    case HomeListCell::kTailRole: {
      if (column != localIp) return {};
      const PortForwardModel& shown = entry(row);
      // Shown as written in every language.
      if (shown.type == 4 || shown.type == 5) return QStringLiteral("Long");
      // Reached only when the type is neither 4 nor 5, so "Long" wins over "API"; a port without a
      // todayListModel gets no tag.
      if (shown.todayListModel && shown.todayListModel->cate == "api") return QStringLiteral("API");
      return {};
    }
    default: return {};
  }
}

QVariant PortForwardTableModel::text(int row, int column) const {
  const PortForwardModel& shown = entry(row);
  const bool bound = isBound(row);
  switch (column) {
    case localIp: return QString::fromStdString(host_());
    case port: return QString::fromStdString(shown.port);
    case state: return bound ? tr_("Used") : tr_("Free");
    case bindIp: return QString::fromStdString(shown.bindIP.value_or(""));
    case city: return QString::fromStdString(shown.city.value_or(""));
    // The lower-case key names the action and is separate from the state word "Free". A free row
    // has nothing to release or copy, so both cells stay empty.
    case operate: return bound ? tr_("free") : QString();
    default: return bound ? tr_("Copy") : QString();
  }
}

}  // namespace app
