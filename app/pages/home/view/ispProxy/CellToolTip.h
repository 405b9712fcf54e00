#pragma once
// The tool tips of chosen columns of an ISP table: the cell's whole text (its ToolTipRole) in
// white on a dark bubble with rounded corners, under the cell. A bubble opens once the
// pointer has rested on the cell for its column's delay; a text that fits its cell also opens
// on a click, one that is cut opens on a long press instead. The bubble closes when the
// pointer moves to another cell or leaves the rows, and when the rows scroll or change.
#include <QLabel>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <chrono>
#include <functional>
#include <vector>

namespace app {

// The bubble: a tool-tip window of its own, so it stands over the window and its menus.
class ToolTipBubble : public QWidget {
 public:
  static constexpr int kRadius = 6;
  static constexpr int kOpacityPercent = 70;
  static constexpr int kTextPixels = 12;
  static constexpr int kMaxTextWidth = 360;

  explicit ToolTipBubble(const QString& text);
  QLabel* text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* text_;
};

class CellToolTip : public QObject {
 public:
  struct Column {
    int column;
    std::chrono::milliseconds rest;
  };
  // Runs what is given once the time has passed; the table's own timers unless a test drives
  // the time.
  using Later = std::function<void(std::chrono::milliseconds after, std::function<void()> then)>;
  // The text counts as fitting when, in 12-point type, it is no wider than its cell less this.
  static constexpr int kFitMargin = 16;

  CellToolTip(QTableView* rows, std::vector<Column> columns);
  ~CellToolTip() override;

  static bool fits(const QString& text, const QFont& font, int cellWidth);
  void setLater(Later later) { later_ = std::move(later); }
  // The open bubble, else null.
  ToolTipBubble* bubble() const { return bubble_; }
  // The cell the bubble shows, while it is open.
  QModelIndex shownCell() const { return bubble_ ? QModelIndex(shown_) : QModelIndex(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const Column* ruleOf(const QModelIndex& cell) const;
  void pointerOn(const QModelIndex& cell);
  void pressed(const QModelIndex& cell);
  // Shows the cell after the time unless the wait was made void meanwhile (the counter moved on).
  void showAfter(std::chrono::milliseconds time, unsigned& counter, const QModelIndex& cell);
  void show(const QModelIndex& cell);
  void hide();

  QTableView* rows_;
  // Kept apart from rows_: while the table is being destroyed its viewport still has events
  // to tell, and the table can no longer be asked for it.
  QWidget* viewport_;
  std::vector<Column> columns_;
  Later later_;
  QPersistentModelIndex pointer_;
  QPersistentModelIndex shown_;
  QPointer<ToolTipBubble> bubble_;
  // A move to another cell voids the wait for a rest; a release, the wait for a long press.
  unsigned rests_ = 0;
  unsigned presses_ = 0;
};

}  // namespace app
