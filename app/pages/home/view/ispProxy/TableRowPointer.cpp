/*
 * Watches a table's viewport through an event filter, keeping the row under the pointer and
 * handing presses to two callbacks in viewport coordinates. Moves and left presses still reach the
 * table; right presses stop here. The object is a child of the table and is destroyed with it.
 */
#include "pages/home/view/ispProxy/TableRowPointer.h"

#include <QMouseEvent>

namespace app {

TableRowPointer::TableRowPointer(QTableView* rows, Press leftPress, Press rightPress)
    : QObject(rows),
      rows_(rows),
      viewport_(rows->viewport()),
      leftPress_(std::move(leftPress)),
      rightPress_(std::move(rightPress)) {
  // Without tracking, moves would arrive only while a button is held, and the hovered row would go
  // stale.
  rows_->setMouseTracking(true);
  viewport_->installEventFilter(this);
}

QPoint TableRowPointer::rowMenuPoint(QTableView* rows, int row, const QPoint& pointer) {
  const QPoint rowTop = rows->viewport()->mapToGlobal(QPoint(0, rows->rowViewportPosition(row)));
  const int pointerInWindow = rows->viewport()->mapTo(rows->window(), pointer).x();
  return rowTop + QPoint(pointerInWindow - kMenuLeftOfPointer, kMenuBelowRowTop);
}

QRect TableRowPointer::rowOnScreen(QTableView* rows, int row) {
  const QPoint topLeft = rows->viewport()->mapToGlobal(QPoint(0, rows->rowViewportPosition(row)));
  return {topLeft, QSize(rows->viewport()->width(), rows->rowHeight(row))};
}

bool TableRowPointer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != viewport_) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const int row = rows_->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
      // Moves within one row cost no repaint. Below the last row rowAt gives -1, which clears the
      // hover.
      if (row != hoveredRow_) {
        hoveredRow_ = row;
        viewport_->update();
      }
      break;
    }
    case QEvent::Leave:
      hoveredRow_ = -1;
      viewport_->update();
      break;
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::RightButton) {
        if (rightPress_) rightPress_(press->position().toPoint());
        // Taken even without a callback, so a right press never changes the table's selection.
        return true;
      }
      if (press->button() == Qt::LeftButton && leftPress_) leftPress_(press->position().toPoint());
      break;
    }
    default: break;
  }
  return false;
}

}  // namespace app
