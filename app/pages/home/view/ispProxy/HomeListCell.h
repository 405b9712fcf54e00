#pragma once
// How a row of the ISP tables is drawn: 30 points high, odd rows tinted, the row under the
// pointer tinted too, each cell's text on one line, cut with an ellipsis.
#include <QStyledItemDelegate>

#include <functional>

namespace app {

class HomeListCell : public QStyledItemDelegate {
 public:
  static constexpr int kRowHeight = 30;
  static constexpr const char* kTint = "#F5F8FC";
  static constexpr const char* kHoverTint = "#EAF2FF";
  static constexpr const char* kText = "#1F2329";

  // hoveredRow: the row under the pointer, -1 for none.
  HomeListCell(std::function<int()> hoveredRow, QObject* parent);

  // The background of a row: white, or tinted when odd or under the pointer.
  static QColor background(int row, bool hovered);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::function<int()> hoveredRow_;
};

}  // namespace app
