#pragma once
// The favourites' rows for the table: one row per entry of the home controller's
// favoriteList (plain IPs), with the bound port from portForwardList and the colours of being
// online and bound. The remark column is left to the panel's editors. A change of either list
// resets the model once.
#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/model/PortForwardModel.h"

namespace app {

class FavoriteListTableModel : public QAbstractTableModel {
 public:
  enum Column { ip, ping, country, state, city, zip, isp, online, remark };
  static constexpr int kColumns = 9;
  using Translate = std::function<QString(std::string_view key)>;

  FavoriteListTableModel(Observable<std::vector<FavoriteListModel>>& rows,
                         Observable<std::vector<PortForwardModel>>& ports, Translate tr, QObject* parent = nullptr);
  ~FavoriteListTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  const FavoriteListModel& row(int index) const { return rows_()[static_cast<std::size_t>(index)]; }
  bool isOnline(int index) const { return row(index).online == "1"; }

 private:
  void rebuild();
  QVariant text(int index, int column) const;

  Observable<std::vector<FavoriteListModel>>& rows_;
  Observable<std::vector<PortForwardModel>>& ports_;
  Translate tr_;
  std::size_t rowsWatch_ = 0;
  std::size_t portsWatch_ = 0;
  std::vector<std::optional<std::string>> boundPorts_;
};

}  // namespace app
