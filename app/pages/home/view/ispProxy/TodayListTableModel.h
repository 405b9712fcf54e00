#pragma once
// The today list's rows for the table: one row per entry of the home controller's todayList,
// with the IP deciphered once per reset, the bound port from portForwardList, the colours of
// being online, bound and usable, and in batch mode each row's check mark before the IP.
// A change of any of the three lists or of the batch mode resets the model once.
#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/PortForwardModel.h"
#include "pages/home/model/TodayListModel.h"

namespace app {

class TodayListTableModel : public QAbstractTableModel {
 public:
  enum Column { ip, ping, country, state, city, zip, isp, extractTime, usable, online };
  static constexpr int kColumns = 10;
  using Translate = std::function<QString(std::string_view key)>;

  // "MM-dd HH:mm:ss" of decimal Unix seconds in local time; "" when the text is no number.
  static QString extractionTime(const std::string& bindTime);

  TodayListTableModel(Observable<std::vector<TodayListModel>>& rows, Observable<std::vector<PortForwardModel>>& ports,
                      Observable<bool>& batchMode, Translate tr, QObject* parent = nullptr);
  ~TodayListTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  const TodayListModel& row(int index) const { return rows_()[static_cast<std::size_t>(index)]; }
  const std::string& plainIp(int index) const { return shown_[static_cast<std::size_t>(index)].plainIp; }
  bool isOnline(int index) const { return row(index).online == "1"; }

 private:
  struct Shown {
    std::string plainIp;
    std::optional<std::string> port;
  };
  void rebuild();
  QVariant text(int index, int column) const;
  QVariant colour(int index, int column) const;

  Observable<std::vector<TodayListModel>>& rows_;
  Observable<std::vector<PortForwardModel>>& ports_;
  Observable<bool>& batchMode_;
  Translate tr_;
  std::vector<std::size_t> watches_;
  std::vector<Shown> shown_;
};

}  // namespace app
