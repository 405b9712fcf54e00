#pragma once
// The sortable column header of the ISP tables: per column its title and two stacked arrows
// (the lower one lit by an ascending sort, the upper one by a descending sort, blue while the
// pointer is on the cell), columns parted by a thin divider. A click asks for the column's sort
// the other way round from its ascending flag; the pointer over a cell sets its hover flag.
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <span>
#include <vector>

#include "pages/home/view/ispProxy/TableSortViewModels.h"

namespace app {

class HeaderTitle;

class SortableHeaderCell : public QWidget {
 public:
  // The arrows' pictures are 12 points square with the arrow in their middle band; stacked
  // this much over each other they stand a few points apart.
  static constexpr QSize kArrowSize{12, 12};
  static constexpr int kArrowOverlap = -5;

  SortableHeaderCell(const QString& title, ColumnSortState& state, std::function<void()> click, QWidget* parent);

  // The arrows' pictures now, as "images/down_nor.png" and its siblings.
  const QString& lowerArrowImage() const { return lowerImage_; }
  const QString& upperArrowImage() const { return upperImage_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void showArrows();

  ColumnSortState& state_;
  std::function<void()> click_;
  QLabel* lower_;
  QLabel* upper_;
  QString lowerImage_;
  QString upperImage_;
};

class SortableHeader : public QWidget {
 public:
  static constexpr int kHeight = 50;
  static constexpr int kDividerWidth = 4;

  struct Column {
    const char* titleKey;
    int width;  // 0: the rest of the row
    // The sort key; -1: the column's position counted from 1; 0: a title that does not sort.
    int sortKey = -1;
  };
  // sort(key, ascending) with the column's key, 1 for the first column.
  using Sort = std::function<void(int key, bool ascending)>;
  using Translate = std::function<QString(std::string_view key)>;

  SortableHeader(const std::vector<Column>& columns, std::span<ColumnSortState> states, Sort sort,
                 const Translate& tr, QWidget* parent = nullptr);

  // The cell of a sort key.
  SortableHeaderCell* cell(int key) const { return cells_.at(static_cast<std::size_t>(key - 1)); }
  // The width a column needs to show its title on one line, with its arrows and divider.
  int oneLineWidth(int column) const;
  // The narrowest width of a column that shows its whole title, on two lines where needed.
  int leastWidth(int column) const;
  // Fixed widths, in column order, for a header whose columns share the row's width; a 0
  // leaves its column as it is.
  void setColumnWidths(const std::vector<int>& widths);

 private:
  int cellWidthAround(int column, const std::function<int(const HeaderTitle&)>& titleWidth) const;

  std::vector<SortableHeaderCell*> cells_;  // by sort key
  std::vector<QWidget*> columns_;           // every cell, in column order
};

}  // namespace app
