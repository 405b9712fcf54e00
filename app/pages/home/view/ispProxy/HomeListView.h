#pragma once
// The proxy list: the strip over the ISP lists, the filter bar with its Search button, the
// sortable header and the 440-point row box that loads more lines at its end, with the five
// drop-downs and the loading animation over it. It reads the home controller's lineList,
// isLineListLoading and lineListNoMore; a right click on a row goes to the row-menu handler.
#include <QPoint>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <string_view>

#include "pages/home/model/LineModel.h"

namespace app {

class HomePageController;
class HomeRightSearchView;
class HomeSearchView;
class LazyLoadScrollView;
class LoadingAnimation;
class ProxyListTableModel;
class SortableHeader;
class TableRowPointer;
class Toaster;

class HomeListView : public QWidget {
 public:
  static constexpr int kRowBoxHeight = 440;
  static constexpr int kGapAboveBar = 16;
  static constexpr int kLoadingTop = 400;
  // Widths of the columns but the last, which takes the rest.
  static constexpr int kColumnWidths[] = {126, 64, 84, 124, 162, 108};
  using Translate = std::function<QString(std::string_view key)>;
  // A right click on a row: its index in lineList, the line, where its menu opens and where the
  // row stands (both global).
  using RowMenu = std::function<void(int row, const LineModel& line, QPoint menuAt, QRect rowOnScreen)>;

  // strip: the view above the filter bar (owned from then on); may be null.
  HomeListView(HomePageController& home, Translate tr, Toaster* toaster, QWidget* strip, QWidget* parent = nullptr);

  void setRowMenu(RowMenu menu) { rowMenu_ = std::move(menu); }

  HomeRightSearchView* searchBar() const { return bar_; }
  SortableHeader* header() const { return header_; }
  QTableView* rows() const { return rows_; }
  ProxyListTableModel* model() const { return model_; }
  LazyLoadScrollView* loader() const { return loader_; }
  LoadingAnimation* loading() const { return loading_; }
  HomeSearchView* dropDown(int level) const { return dropDowns_[static_cast<std::size_t>(level)]; }
  int hoveredRow() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QTableView* makeRows();
  void search();
  void onEndOfPage();
  void openRowMenu(const QPoint& pointer);
  void placeLoading();

  HomePageController& home_;
  Translate tr_;
  Toaster* toaster_;
  HomeRightSearchView* bar_ = nullptr;
  SortableHeader* header_ = nullptr;
  QTableView* rows_ = nullptr;
  ProxyListTableModel* model_ = nullptr;
  LazyLoadScrollView* loader_ = nullptr;
  LoadingAnimation* loading_ = nullptr;
  std::array<HomeSearchView*, 5> dropDowns_{};
  RowMenu rowMenu_;
  TableRowPointer* pointer_ = nullptr;
  // Across a reset that appended rows, the box keeps its place.
  int scrollBeforeReset_ = 0;
  int rowsBeforeReset_ = 0;
};

}  // namespace app
