#pragma once
// The proxy list's rows for the table: one row per line of the home controller's lineList, in
// its order, with the IP deciphered and masked ("203.0.***.***"), the ping ("32" when none),
// the place, the zip and the ISP. Each change of the list resets the model once; IPs are
// deciphered when a row is first drawn, so a reset of ten thousand lines costs no cipher work.
#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/LineModel.h"

namespace app {

class ProxyListTableModel : public QAbstractTableModel {
 public:
  enum Column { ip, ping, country, state, city, zip, isp };
  static constexpr int kColumns = 7;

  // The IP as the list shows it: the first two parts, then ".***.***"; a text with two parts
  // or fewer unchanged.
  static QString maskedIp(const std::string& plainIp);

  explicit ProxyListTableModel(Observable<std::vector<LineModel>>& lines, QObject* parent = nullptr);
  ~ProxyListTableModel() override;

  // Qt's end-of-list requests go to these (the lazy loader).
  void setFetchMore(std::function<bool()> canFetchMore, std::function<void()> fetchMore);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  const LineModel& line(int row) const { return lines_()[static_cast<std::size_t>(row)]; }

 private:
  QString text(int row, int column) const;

  Observable<std::vector<LineModel>>& lines_;
  std::size_t watch_;
  mutable std::vector<std::optional<QString>> shownIps_;
  std::function<bool()> canFetchMore_;
  std::function<void()> fetchMore_;
};

}  // namespace app
