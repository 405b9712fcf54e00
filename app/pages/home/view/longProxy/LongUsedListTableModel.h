#pragma once
// The used list's rows for the table: one row per used IP of usedList, in its order, in the
// page's eleven columns. What a row's state makes of it (available or not, the change it
// needs, the port that relays it, its colour, its action and icon, what a right click does) is
// worked out once per reset. Passwords show as dots unless the user revealed that row's; the
// revealed rows and the edit icon under the pointer are kept by used IP id, so the list's
// regular redraw keeps them. A change of usedList or of portForwardList resets the model once.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/PortForwardModel.h"
#include "pages/home/model/UsedListModel.h"

namespace app {

class LongUsedListTableModel : public QAbstractTableModel {
 public:
  enum Column { ip, ispType, country, state, city, userName, password, extractTime, expireTime, remark, operate };
  static constexpr int kColumns = 11;
  // Each column's share of the row's width, the same in the header. The IP takes two lines
  // anyway; its room goes to the city, the user name and the remark, which would be cut.
  static constexpr int kShares[kColumns] = {6, 4, 5, 5, 6, 6, 4, 6, 6, 6, 6};
  // operate: the picture beside the action; password: the eye's picture.
  static constexpr int kIconRole = Qt::UserRole + 2;
  static constexpr const char* kMask = "••••";
  static constexpr const char* kEditImage = "images/usedList_edit.png";
  static constexpr const char* kEditHoverImage = "images/usedList_edit_hover.png";
  static constexpr const char* kDeleteImage = "images/usedList_delete.png";
  using Translate = std::function<QString(std::string_view key)>;

  enum class RightClick { menu, renewal };
  struct RowState {
    bool available = false;  // not expired and not offline
    bool needsChange = false;  // offline or replaceable
    std::string changeType;    // "offline" or "online"
    std::optional<std::string> boundPort;
    QColor colour;
    const char* actionKey = "";  // "Change" or "Renew"
    const char* icon = "";       // the edit icon on an available row, else the delete icon
    RightClick rightClick = RightClick::renewal;
  };
  static RowState stateOf(const UsedListModel& row, const std::vector<PortForwardModel>& ports);

  LongUsedListTableModel(Observable<std::vector<UsedListModel>>& rows, Observable<std::vector<PortForwardModel>>& ports,
                         Translate tr, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  const UsedListModel& row(int index) const { return rows_()[static_cast<std::size_t>(index)]; }
  const RowState& rowState(int index) const { return states_[static_cast<std::size_t>(index)]; }
  const std::string& account(int index) const { return accounts_[static_cast<std::size_t>(index)]; }
  const std::string& plainPassword(int index) const { return passwords_[static_cast<std::size_t>(index)]; }

  bool isRevealed(std::int64_t id) const { return revealed_.count(id) > 0; }
  void setRevealed(std::int64_t id, bool revealed);
  // The row whose edit icon is under the pointer; none for no row.
  void setEditHover(std::optional<std::int64_t> id);

 private:
  void rebuild();
  QString text(int index, int column) const;
  QVariant icon(int index, int column) const;
  void redrawColumn(int column);

  Observable<std::vector<UsedListModel>>& rows_;
  Observable<std::vector<PortForwardModel>>& ports_;
  Translate tr_;
  std::vector<RowState> states_;
  std::vector<std::string> accounts_, passwords_;
  std::set<std::int64_t> revealed_;
  std::optional<std::int64_t> editHover_;
  ScopedWatch<std::vector<UsedListModel>> rowsWatch_;
  ScopedWatch<std::vector<PortForwardModel>> portsWatch_;
};

}  // namespace app
