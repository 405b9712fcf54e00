#pragma once
// The used list page of the "Long-term Proxy" mode: the static strip, the filter band, the
// sortable header and the rows of usedList in the shares of their eleven columns, the empty
// panel or the loading animation in their place, and the bar with "Port Forward List", "Set up
// fingerprint browser", "Refresh" and "Country Code". On a row: a press on the IP copies it;
// "Change" opens the change of an IP that needs one, "Renew" the renewal of the others; the
// edit icon (available rows) opens the credentials' edit and the delete icon (the others) asks
// before the IP is deleted; the eye shows or hides the row's password. A right click on an
// available row opens or closes its menu, on any other row it opens the renewal. The rows are
// rebuilt whenever the list is told again; the scroll position, the row under the pointer and
// the revealed passwords stay.
#include <QPoint>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeLongRightTopView;
class HomeSearchView;
class LoadingAnimation;
class LongUsedListEmptyPanel;
class LongUsedListFilterBar;
class LongUsedListTableModel;
class SortableHeader;
class TableRowPointer;

class HomeLongRightUsedListView : public QWidget {
 public:
  static constexpr int kHeaderHeight = 34;
  static constexpr int kBoxLeft = 14;
  static constexpr int kBoxRight = 20;
  static constexpr int kBarHeight = 34;
  static constexpr int kBarGap = 18;

  explicit HomeLongRightUsedListView(const HomeViewContext& context, QWidget* parent = nullptr);

  HomeLongRightTopView* topStrip() const { return strip_; }
  LongUsedListFilterBar* filterBar() const { return bar_; }
  HomeSearchView* typeDropDown() const { return typeDropDown_; }
  SortableHeader* header() const { return header_; }
  QTableView* rows() const { return rows_; }
  LongUsedListTableModel* model() const { return model_; }
  LongUsedListEmptyPanel* emptyPanel() const { return empty_; }
  LoadingAnimation* loading() const { return loading_; }
  QPushButton* portForwardListButton() const { return portForwardList_; }
  QPushButton* fingerprintButton() const { return fingerprint_; }
  QPushButton* refreshButton() const { return refresh_; }
  QPushButton* countryCodeLink() const { return countryCode_; }
  int hoveredRow() const;

  // Where the parts of a row's cells stand in the rows' viewport.
  QRect cellRect(int row, int column) const;
  QRect actionRect(int row) const;
  QRect iconRect(int row) const;
  QRect eyeRect(int row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* rowBox();
  QWidget* bottomBar();
  void applyColumnWidths();
  void keepPointerThroughResets();
  void showLayers();
  void onLeftPress(const QPoint& at);
  void onRightPress(const QPoint& at);
  void trackEditHover(const QPoint& at);
  void copyIp(int row);
  void change(int row);
  void renew(int row);
  void editOrDelete(int row);
  void toggleRowMenu(int row, const QPoint& at);

  HomeViewContext context_;
  HomeLongRightTopView* strip_ = nullptr;
  LongUsedListFilterBar* bar_ = nullptr;
  HomeSearchView* typeDropDown_ = nullptr;
  SortableHeader* header_ = nullptr;
  QWidget* box_ = nullptr;
  QTableView* rows_ = nullptr;
  LongUsedListTableModel* model_ = nullptr;
  TableRowPointer* pointer_ = nullptr;
  LongUsedListEmptyPanel* empty_ = nullptr;
  LoadingAnimation* loading_ = nullptr;
  QPushButton* portForwardList_ = nullptr;
  QPushButton* fingerprint_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* countryCode_ = nullptr;
};

}  // namespace app
