#pragma once
// The rows of the package details overlay: every static package of the account with IPs
// left, of every type and country, in the order the service lists them, with its type, its
// country, its name, its balance and the "Use" link.
#include <QAbstractTableModel>

#include <functional>
#include <string_view>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/StaticModels.h"

namespace app {

class StaticDetailsTableModel : public QAbstractTableModel {
 public:
  enum Column { ispType, region, validity, balance, operate };
  static constexpr int kColumns = 5;
  using Translate = std::function<QString(std::string_view key)>;

  StaticDetailsTableModel(Observable<StaticInfoModel>& staticInfo, Translate tr, QObject* parent = nullptr);
  ~StaticDetailsTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  const StaticInfoListModel& package(int row) const { return rows_[static_cast<std::size_t>(row)]; }

 private:
  void reset(const StaticInfoModel& info);
  QString text(const StaticInfoListModel& package, int column) const;

  Observable<StaticInfoModel>& staticInfo_;
  Translate tr_;
  std::size_t watch_ = 0;
  std::vector<StaticInfoListModel> rows_;
};

}  // namespace app
