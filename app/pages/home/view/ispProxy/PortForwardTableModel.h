#pragma once
// The port-forward list's rows: one per entry of portForwardList in its order, with the
// address the ports are reached at and its "Long" (static) or "API" (extraction endpoint)
// tag, the port, "Free" or "Used", the bound IP (underlined while the pointer is on it), the
// city, and "free" and "Copy" on bound ports only.
#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/PortForwardModel.h"

namespace app {

class PortForwardTableModel : public QAbstractTableModel {
 public:
  enum Column { localIp, port, state, bindIp, city, operate, copy };
  static constexpr int kColumns = 7;
  using Translate = std::function<QString(std::string_view key)>;

  // host: the address shown before each port; the model redraws when deviceIp changes.
  PortForwardTableModel(Observable<std::vector<PortForwardModel>>& ports, Observable<std::string>& deviceIp,
                        std::function<std::string()> host, Translate tr, QObject* parent = nullptr);
  ~PortForwardTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  const PortForwardModel& entry(int row) const { return ports_()[static_cast<std::size_t>(row)]; }
  bool isBound(int row) const;
  // The row whose bound IP the pointer is on, -1 for none.
  void setHoveredBindIp(int row);
  int hoveredBindIp() const { return hoveredBindIp_; }

 private:
  void reset();
  QVariant text(int row, int column) const;

  Observable<std::vector<PortForwardModel>>& ports_;
  Observable<std::string>& deviceIp_;
  std::function<std::string()> host_;
  Translate tr_;
  std::size_t portsWatch_ = 0;
  std::size_t deviceWatch_ = 0;
  int rows_ = 0;
  int hoveredBindIp_ = -1;
};

}  // namespace app
