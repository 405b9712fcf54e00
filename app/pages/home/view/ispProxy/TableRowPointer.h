#pragma once
// The pointer over the rows of an ISP table: which row it is over (the row the cells tint),
// and its presses, left and right, with where they were in the rows' viewport. A right press
// is taken here and goes no further. rowMenuPoint is where a row's menu opens: the pointer's
// place in the window less 220, 30 points below the row's top, on the screen.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTableView>

#include <functional>

namespace app {

class TableRowPointer : public QObject {
 public:
  static constexpr int kMenuLeftOfPointer = 220;
  static constexpr int kMenuBelowRowTop = 30;
  using Press = std::function<void(const QPoint& at)>;

  TableRowPointer(QTableView* rows, Press leftPress, Press rightPress);

  int hoveredRow() const { return hoveredRow_; }
  // After a reset the old row number means nothing.
  void forgetRow() { hoveredRow_ = -1; }

  static QPoint rowMenuPoint(QTableView* rows, int row, const QPoint& pointer);
  // The row's band across the rows' viewport, on the screen.
  static QRect rowOnScreen(QTableView* rows, int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableView* rows_;
  // Kept apart from rows_: while the table is being destroyed its viewport still has events
  // to tell, and the table can no longer be asked for it.
  QWidget* viewport_;
  Press leftPress_;
  Press rightPress_;
  int hoveredRow_ = -1;
};

}  // namespace app
