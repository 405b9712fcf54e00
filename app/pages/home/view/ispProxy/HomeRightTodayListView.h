#pragma once
// The today-list panel of the ISP page: the strip, the search bar with the type filter, the
// sortable header, the rows of todayList and the action row, normal or in batch mode (check
// marks, Delete and "Delete only all expired IPs"). A click on an IP copies it; a right click
// on an offline row says "Line expired", on another row opens or closes its menu. The state,
// city and ISP cells have tool tips with their whole text.
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QWidget>

#include <functional>

#include "pages/home/model/TodayListModel.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class CellToolTip;
class HomeSearchView;
class ListSearchBar;
class LoadingAnimation;
class SortableHeader;
class TableRowPointer;
class TodayListTableModel;

class HomeRightTodayListView : public QWidget {
 public:
  static constexpr int kColumnWidths[] = {184, 60, 84, 84, 104, 70, 0, 114, 80, 70};
  // A right click on an online row: its index in todayList, the row, and where its menu opens
  // (global). The row's menu by default.
  using RowMenu = std::function<void(int row, const TodayListModel& entry, QPoint menuAt)>;

  explicit HomeRightTodayListView(const HomeViewContext& context, QWidget* parent = nullptr);

  void setRowMenu(RowMenu menu) { rowMenu_ = std::move(menu); }

  ListSearchBar* searchBar() const { return bar_; }
  SortableHeader* header() const { return header_; }
  QLabel* checkAllMark() const { return checkAll_; }
  QTableView* rows() const { return rows_; }
  TodayListTableModel* model() const { return model_; }
  CellToolTip* toolTips() const { return toolTips_; }
  HomeSearchView* typeDropDown() const { return typeDropDown_; }
  LoadingAnimation* loading() const { return loading_; }
  QPushButton* portForwardListButton() const { return portForwardList_; }
  QPushButton* fingerprintButton() const { return fingerprint_; }
  QPushButton* refreshButton() const { return refresh_; }
  QPushButton* batchButton() const { return batch_; }
  QPushButton* returnButton() const { return return_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* deleteExpiredButton() const { return deleteExpired_; }
  QPushButton* countryCodeLink() const { return countryCode_; }
  int hoveredRow() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void addHeader();
  QWidget* actions();
  QWidget* normalButtons();
  QWidget* batchButtons();
  void onLeftPress(const QPoint& at);
  void onRightPress(const QPoint& at);
  void toggleRowMenu(int row, const TodayListModel& entry, QPoint at);
  void toggleRow(int row);
  void deleteMarked();
  void deleteExpired();
  void placeLoading();

  HomeViewContext context_;
  ListSearchBar* bar_ = nullptr;
  SortableHeader* header_ = nullptr;
  QLabel* checkAll_ = nullptr;
  QTableView* rows_ = nullptr;
  TodayListTableModel* model_ = nullptr;
  HomeSearchView* typeDropDown_ = nullptr;
  LoadingAnimation* loading_ = nullptr;
  QStackedWidget* buttons_ = nullptr;
  QPushButton* portForwardList_ = nullptr;
  QPushButton* fingerprint_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* batch_ = nullptr;
  QPushButton* return_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* deleteExpired_ = nullptr;
  QPushButton* countryCode_ = nullptr;
  RowMenu rowMenu_;
  TableRowPointer* pointer_ = nullptr;
  CellToolTip* toolTips_ = nullptr;
};

}  // namespace app
