/*
 * Turns the used IPs and the port forwards into table cells. rebuild() fills states_, accounts_
 * and passwords_ with one entry per used IP at the same index, and data() answers from these and
 * from the row itself. It runs at construction and from both watches. Revealed passwords and the
 * hovered icon are kept apart by id; changing them redraws one column instead of resetting the
 * model.
 */
#include "pages/home/view/longProxy/LongUsedListTableModel.h"

#include "pages/home/controller/PortBindingForm.h"
#include "pages/home/view/ispProxy/ListRowLook.h"
#include "pages/home/view/longProxy/LongProxyListTableModel.h"
#include "utils/Macro.h"

namespace app {

// Being available and needing a change are separate questions. A row with is_expire 0, is_offline
// "0" and is_replace 1 is available, so it gets the edit icon and the menu, yet its action is
// "Change" and its change type "online". Only the text "1" counts as offline, while any is_expire
// other than 0 counts as expired.
LongUsedListTableModel::RowState LongUsedListTableModel::stateOf(const UsedListModel& row,
                                                                 const std::vector<PortForwardModel>& ports) {
  RowState look;
  const bool offline = row.is_offline == "1";
  look.available = row.is_expire == 0 && !offline;
  look.needsChange = offline || row.is_replace == 1;
  look.changeType = offline ? "offline" : "online";
  look.boundPort = boundPort(ports, row.ip);
  look.colour = ListRowLook::rowColour(look.available, look.boundPort.has_value());
  look.actionKey = look.needsChange ? "Change" : "Renew";
  look.icon = look.available ? kEditImage : kDeleteImage;
  look.rightClick = look.available ? RightClick::menu : RightClick::renewal;
  return look;
}

LongUsedListTableModel::LongUsedListTableModel(Observable<std::vector<UsedListModel>>& rows,
                                               Observable<std::vector<PortForwardModel>>& ports, Translate tr,
                                               QObject* parent)
    : QAbstractTableModel(parent),
      rows_(rows),
      ports_(ports),
      tr_(std::move(tr)),
      rowsWatch_(rows, [this](const auto&) { rebuild(); }),
      portsWatch_(ports, [this](const auto&) { rebuild(); }) {
  rebuild();
}

// The three vectors are cleared and filled together, inside one reset, because a row number
// indexes all of them. Deciphering here spares doing it at each repaint.
void LongUsedListTableModel::rebuild() {
  beginResetModel();
  states_.clear();
  accounts_.clear();
  passwords_.clear();
  for (const auto& row : rows_()) {
    states_.push_back(stateOf(row, ports_()));
    accounts_.push_back(decipheredOrEmpty(row.account));
    passwords_.push_back(decipheredOrEmpty(row.password));
  }
  endResetModel();
}

int LongUsedListTableModel::rowCount(const QModelIndex& parent) const {
  // Counts the states and not the list, so the number of rows changes only within a reset. A valid
  // parent has no children, as in any flat table.
  return parent.isValid() ? 0 : static_cast<int>(states_.size());
}

int LongUsedListTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant LongUsedListTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int at = index.row();
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole: return text(at, column);
    case Qt::ForegroundRole: return column == operate ? QColor(ListRowLook::kAccent) : rowState(at).colour;
    case Qt::TextAlignmentRole:
      if (column == userName || column == password) return int(Qt::AlignCenter);
      return {};
    case kIconRole: return icon(at, column);
    // The whole text of a cell its column may cut, as typed (without the break points).
    case Qt::ToolTipRole:
      // The action needs no tooltip, and for a hidden password it would only repeat the dots.
      if (column == operate || (column == password && !isRevealed(row(at).id))) return {};
      return text(at, column).remove(QChar(0x200B));
    default: return {};
  }
}

QString LongUsedListTableModel::text(int at, int column) const {
  const UsedListModel& used = row(at);
  switch (column) {
    // The break points go into the IP before the port is added, so the port in brackets gets none
    // of its own.
    case ip: {
      QString shown = breakWord(QString::fromStdString(used.ip));
      if (const auto& port = rowState(at).boundPort) shown += QStringLiteral("(%1)").arg(QString::fromStdString(*port));
      return shown;
    }
    case ispType: return LongProxyListTableModel::ispTypeText(used.isp_type, tr_);
    case country: return QString::fromStdString(used.country);
    case state: return breakWord(QString::fromStdString(used.state));
    case city: return breakWord(QString::fromStdString(used.city));
    case userName: return QString::fromStdString(account(at));
    case password: return isRevealed(used.id) ? QString::fromStdString(plainPassword(at)) : QString::fromUtf8(kMask);
    case extractTime: return QString::fromStdString(used.create_time);
    case expireTime: return QString::fromStdString(used.expire_time);
    case remark: return QString::fromStdString(used.remark.value_or(""));
    // Only operate is left here; its key is translated at each call, not stored translated.
    default: return tr_(rowState(at).actionKey);
  }
}

QVariant LongUsedListTableModel::icon(int at, int column) const {
  if (column == password) {
    return isRevealed(row(at).id) ? QStringLiteral("images/show_password.png") : QStringLiteral("images/hide_password.png");
  }
  if (column != operate) return {};
  const RowState& shown = rowState(at);
  // The hover picture is a version of the edit icon, so it must not replace the delete icon of an
  // unavailable row.
  if (shown.available && editHover_ == row(at).id) return QString::fromLatin1(kEditHoverImage);
  return QString::fromLatin1(shown.icon);
}

// Works on the id alone, with no need for a row that has it. Setting the same state twice is
// harmless, and the whole column is redrawn because the id's row isn't looked up.
void LongUsedListTableModel::setRevealed(std::int64_t id, bool revealed) {
  if (revealed) revealed_.insert(id);
  else revealed_.erase(id);
  redrawColumn(password);
}

void LongUsedListTableModel::setEditHover(std::optional<std::int64_t> id) {
  // Pointer moves within the same icon end here without a redraw.
  if (editHover_ == id) return;
  editHover_ = id;
  redrawColumn(operate);
}

void LongUsedListTableModel::redrawColumn(int column) {
  // Without rows the last index would be row -1, which is no valid range for dataChanged.
  if (rowCount() == 0) return;
  emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

}  // namespace app
