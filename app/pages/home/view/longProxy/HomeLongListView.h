#pragma once
// The list area of the static IP list page: one scrolling column of the top strip, the band of
// the filter bar over the column header, and the 470-point white box of rows with the loading
// animation over it. The strip scrolls away; the band stays pinned to the top while the rows
// are in view. The three filter lists lie over everything. A right click on a row goes to the
// row-menu handler.
#include <QPoint>
#include <QScrollArea>
#include <QTableView>
#include <QWidget>

#include <array>
#include <functional>

#include "pages/home/model/LineModel.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeLongFilterBar;
class HomeLongRightTopView;
class HomeSearchView;
class LoadingAnimation;
class LongProxyListTableModel;
class SortableHeader;
class TableRowPointer;

class HomeLongListView : public QWidget {
 public:
  static constexpr int kRowBoxHeight = 470;
  static constexpr int kRowBoxLeft = 14;
  static constexpr int kRowBoxRight = 20;
  // A right click on a row: its index in staticList, the line, where its menu opens and where the
  // row stands (both global).
  using RowMenu = std::function<void(int row, const LineModel& line, QPoint menuAt, QRect rowOnScreen)>;

  explicit HomeLongListView(const HomeViewContext& context, QWidget* parent = nullptr);

  void setRowMenu(RowMenu menu) { rowMenu_ = std::move(menu); }

  HomeLongRightTopView* topStrip() const { return strip_; }
  HomeLongFilterBar* filterBar() const { return bar_; }
  // The band that stays pinned: the filter bar over the column header.
  QWidget* pinnedBand() const { return band_; }
  SortableHeader* header() const { return header_; }
  QTableView* rows() const { return rows_; }
  LongProxyListTableModel* model() const { return model_; }
  LoadingAnimation* loading() const { return loading_; }
  QScrollArea* scroller() const { return scroller_; }
  HomeSearchView* dropDown(int filter) const { return dropDowns_[static_cast<std::size_t>(filter)]; }
  int hoveredRow() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* makeRowBox(QWidget* content);
  void layoutContent();
  void pinBand();
  void openRowMenu(const QPoint& pointer);

  HomeViewContext context_;
  QScrollArea* scroller_ = nullptr;
  QWidget* content_ = nullptr;
  HomeLongRightTopView* strip_ = nullptr;
  QWidget* band_ = nullptr;
  HomeLongFilterBar* bar_ = nullptr;
  SortableHeader* header_ = nullptr;
  QWidget* rowBox_ = nullptr;
  QTableView* rows_ = nullptr;
  LongProxyListTableModel* model_ = nullptr;
  LoadingAnimation* loading_ = nullptr;
  std::array<HomeSearchView*, 3> dropDowns_{};
  RowMenu rowMenu_;
  TableRowPointer* pointer_ = nullptr;
};

}  // namespace app
