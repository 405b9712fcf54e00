#pragma once
// How a row of the ISP tables is drawn: 30 points high, odd rows tinted, the row under the
// pointer tinted too, each cell's text on one line, cut with an ellipsis. A cell may give its
// own text colour (ForegroundRole), font and alignment, a 14-point mark before the text
// (DecorationRole) and a blue tail after it (kTailRole: the "API " tag, a bound port); a cell
// that says kWrapRole wraps a text too long for one line onto the next instead of cutting it.
#include <QStyledItemDelegate>

#include <functional>

namespace app {

class HomeListCell : public QStyledItemDelegate {
 public:
  static constexpr int kRowHeight = 30;
  static constexpr const char* kTint = "#F5F8FC";
  static constexpr const char* kHoverTint = "#EAF2FF";
  static constexpr const char* kText = "#1F2329";
  static constexpr const char* kTailColour = "#0D86FF";
  static constexpr int kTailRole = Qt::UserRole + 1;
  static constexpr int kWrapRole = Qt::UserRole + 2;
  static constexpr int kTextInset = 12;
  static constexpr int kMarkSize = 14;
  static constexpr int kMarkGap = 6;
  static constexpr int kTailGap = 4;

  // hoveredRow: the row under the pointer, -1 for none.
  HomeListCell(std::function<int()> hoveredRow, QObject* parent);

  // The background of a row: white, or tinted when odd or under the pointer.
  static QColor background(int row, bool hovered);
  // Where the mark of a cell with one stands, and where its text begins, in a cell's rect.
  static QRect markRect(const QRect& cell);
  static QRect textRect(const QRect& cell, bool withMark);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool hovered(int row) const { return hoveredRow_ && hoveredRow_() == row; }

 private:
  std::function<int()> hoveredRow_;
};

}  // namespace app
