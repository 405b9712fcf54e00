#pragma once
// The static IP list's rows for the table (what a HomeLongListCell shows): one row per line of
// staticList, in its order, with six columns: the IP deciphered and masked ("100.64.***.***"),
// the IP type translated, the ping ("32" when none), country, state and city. Each change of
// the list resets the model once.
#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/LineModel.h"

namespace app {

class LongProxyListTableModel : public QAbstractTableModel {
 public:
  enum Column { ip, ispType, ping, country, state, city };
  static constexpr int kColumns = 6;
  using Translate = std::function<QString(std::string_view key)>;

  // The translated name of an isp_type (1, 2 or 3); empty for any other value or none.
  static QString ispTypeText(const std::optional<std::int64_t>& ispType, const Translate& tr);

  LongProxyListTableModel(Observable<std::vector<LineModel>>& lines, Translate tr, QObject* parent = nullptr);
  ~LongProxyListTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  const LineModel& line(int row) const { return lines_()[static_cast<std::size_t>(row)]; }

 private:
  QString text(int row, int column) const;

  Observable<std::vector<LineModel>>& lines_;
  Translate tr_;
  std::size_t watch_;
  std::size_t rows_;
};

}  // namespace app
