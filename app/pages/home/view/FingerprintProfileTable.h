#pragma once
// The profile table of the fingerprint-browser dialog: one row per listed profile while
// detection is on, none while it is off; the row under the pointer is light blue, the others
// alternate white and a very light grey; the last column is the profile's on/off switch.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

#include "pages/home/model/FingerprintBrowserModel.h"

namespace app {

class FingerprintProfileTableModel : public QAbstractTableModel {
 public:
  enum Column { sequence, group, windowName, localIp, port, country, remark, operate, columnCount_ };
  static constexpr int kIsOpenRole = Qt::UserRole + 1;
  static constexpr int kIconRole = Qt::UserRole + 2;

  // headers: the shown texts of the columns, in column order.
  FingerprintProfileTableModel(QStringList headers, QObject* parent = nullptr)
      : QAbstractTableModel(parent), headers_(std::move(headers)) {}

  // One reset per change of the list, the detection switch or the device address.
  void show(std::vector<FingerprintBrowserModel> profiles, bool detection, QString deviceIp);
  void setHoveredRow(int row);
  int hoveredRow() const { return hovered_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString text(const FingerprintBrowserModel& profile, int column) const;

  QStringList headers_;
  std::vector<FingerprintBrowserModel> rows_;
  QString deviceIp_;
  int hovered_ = -1;
};

// Paints the row states, the browser icon with the bold number and the switch, and turns a
// click on the switch into switched(row).
class FingerprintProfileDelegate : public QStyledItemDelegate {
 public:
  static constexpr QSize kSwitchSize{32, 18};

  FingerprintProfileDelegate(std::function<void(int row)> switched, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), switched_(std::move(switched)) {}

  static QRect switchRect(const QRect& cell);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  std::function<void(int row)> switched_;
};

// The view: fixed column widths, the header in the dialog's look, the pointer-over row kept
// in the model.
class FingerprintProfileTable : public QTableView {
 public:
  static constexpr int kRowHeight = 40;

  FingerprintProfileTable(FingerprintProfileTableModel* model, std::function<void(int row)> switched,
                          QWidget* parent = nullptr);

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  FingerprintProfileTableModel* model_;
};

}  // namespace app
