#pragma once
// The change candidates for the table of the change list: one row per line of changeIpList, in
// its order (the table resets whenever the list is replaced), with the IP deciphered and masked ("203.0.***.***"), the ping ("32" when none),
// the country, state and city, and the action "change" in the accent blue.
#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/LineModel.h"

namespace app {

class LongChangeIpTableModel : public QAbstractTableModel {
 public:
  enum Column { ip, ping, country, state, city, operate };
  static constexpr int kColumns = 6;
  using Translate = std::function<QString(std::string_view key)>;

  LongChangeIpTableModel(Observable<std::vector<LineModel>>& lines, Translate tr, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  const LineModel& line(int row) const { return lines_()[static_cast<std::size_t>(row)]; }
  QString maskedIp(int row) const;

 private:
  QString text(int row, int column) const;
  void reset(std::size_t rows);

  Observable<std::vector<LineModel>>& lines_;
  Translate tr_;
  std::size_t rows_;
  ScopedWatch<std::vector<LineModel>> watch_;
};

}  // namespace app
