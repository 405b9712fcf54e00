#pragma once
// What the detection dialog and its last-record view share: the title bar, the information
// icon with its dark hover text, the table of rows with its header, the empty state and the
// "Port Forward List" button.
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <string_view>

#include "pages/home/view/ispProxy/IspDetectionTableModel.h"

namespace app {

struct HomeViewContext;

namespace DetectionStyle {
inline constexpr QSize kDialogSize{940, 670};
inline constexpr int kSideMargin = 24;
inline constexpr int kRowHeight = 30;
inline constexpr int kFieldHeight = 40;
inline constexpr int kProtocolWidth = 120;
inline constexpr int kHostWidth = 352;
inline constexpr int kTooltipWidth = 240;
inline constexpr const char* kDark = "#163561";
inline constexpr const char* kLabel = "#43556B";
inline constexpr const char* kBand = "#F5F7FB";
}  // namespace DetectionStyle

// An information icon whose text shows in a dark box of kTooltipWidth while hovered.
QLabel* introduceIcon(const QString& text, QWidget* parent = nullptr);
// Makes dialog the white 940 x 670 card whose column starts with the title bar: the logo,
// "IP test extraction records" and the close icon, which closes the dialog.
QVBoxLayout* detectionDialogColumn(QFrame* dialog, const HomeViewContext& context);
// The picture and the text of a run without rows.
QWidget* detectionEmptyState(const HomeViewContext& context);
// Closes the dialog, then shows the port-forward list over the main window.
QPushButton* portForwardListButton(const HomeViewContext& context, QWidget* dialog);

// The table: its header on a light band, 30-point rows, widths in the ratio of the columns,
// and one highlighted row that keeps the colours of its cells.
class IspDetectionTable : public QTableView {
 public:
  explicit IspDetectionTable(IspDetectionTableModel* model, QWidget* parent = nullptr);
  IspDetectionTableModel* rows() const { return model_; }
  // -1 while no row is highlighted.
  int highlightedRow() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  IspDetectionTableModel* model_;
};

// Paints a highlighted row's band itself and its cells in their own colours.
class IspDetectionCell : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace app
