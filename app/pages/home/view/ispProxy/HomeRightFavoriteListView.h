#pragma once
// The favourites panel of the ISP page: the strip, the search bar with the type filter, the
// sortable header, the rows of favoriteList with a remark editor each, and the action row.
// A remark is saved when the user leaves its field holding a text the service does not hold
// yet: a press anywhere else, Tab, Return, or the page going (the field's own paste menu is no
// leaving); its pencil starts the edit and shows the saved remark whole; a right click on a row
// opens or closes its menu.
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "pages/home/controller/FavoriteRemarkSaves.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/ispProxy/CellToolTip.h"

namespace app {

class FavoriteListTableModel;
class HomeSearchView;
class ListSearchBar;
class LoadingAnimation;
class SortableHeader;
class TableRowPointer;

class HomeRightFavoriteListView : public QWidget {
 public:
  static constexpr int kColumnWidths[] = {184, 60, 84, 120, 140, 70, 0, 70, 170};
  // A right click on a row: its index in favoriteList, the row, and where its menu opens
  // (global). The row's menu by default.
  using RowMenu = std::function<void(int row, const FavoriteListModel& entry, QPoint menuAt)>;

  explicit HomeRightFavoriteListView(const HomeViewContext& context, QWidget* parent = nullptr);
  ~HomeRightFavoriteListView() override;

  void setRowMenu(RowMenu menu) { rowMenu_ = std::move(menu); }

  ListSearchBar* searchBar() const { return bar_; }
  SortableHeader* header() const { return header_; }
  QTableView* rows() const { return rows_; }
  FavoriteListTableModel* model() const { return model_; }
  HomeSearchView* typeDropDown() const { return typeDropDown_; }
  LoadingAnimation* loading() const { return loading_; }
  // The remark field and icon of a row, while the row is drawn.
  QLineEdit* remarkField(int row) const;
  QPushButton* remarkIcon(int row) const;
  // The bubble with a whole remark, while it is open.
  ToolTipBubble* remarkBubble() const { return remarkBubble_; }
  QPushButton* portForwardListButton() const { return portForwardList_; }
  QPushButton* fingerprintButton() const { return fingerprint_; }
  QPushButton* refreshButton() const { return refresh_; }
  QPushButton* countryCodeLink() const { return countryCode_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* actions();
  void addRemarkEditors();
  void forgetTheDraftsOfAnotherAccount();
  QWidget* remarkCell(int row);
  // The remark's line edit in its look, with its hint.
  QLineEdit* remarkFieldIn(QWidget* cell) const;
  bool isRemarkField(const QWidget* widget) const;
  // What a remark cell needs to show its hint whole.
  int remarkCellWidth() const;
  void onRemarkFocusLost(const std::string& ip, QLineEdit* field);
  // What the service holds once the saves sent have been answered.
  QString remarkAtTheService(const std::string& ip) const;
  std::shared_ptr<FavoriteRemarkSaves::Unanswered> unansweredSaves();
  void awaitUnansweredSaves();
  void onRemarkIconPress(const std::string& ip, const QPoint& globalPointer);
  void showRemark(const std::string& remark, const QPoint& globalPointer);
  void closeRemark();
  void onRightPress(const QPoint& at);
  void toggleRowMenu(int row, const FavoriteListModel& entry, QPoint at);
  void placeLoading();

  HomeViewContext context_;
  std::shared_ptr<FavoriteRemarkSaves> saves_;
  ListSearchBar* bar_ = nullptr;
  SortableHeader* header_ = nullptr;
  QTableView* rows_ = nullptr;
  FavoriteListTableModel* model_ = nullptr;
  HomeSearchView* typeDropDown_ = nullptr;
  LoadingAnimation* loading_ = nullptr;
  QPushButton* portForwardList_ = nullptr;
  QPushButton* fingerprint_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* countryCode_ = nullptr;
  QPointer<ToolTipBubble> remarkBubble_;
  RowMenu rowMenu_;
  TableRowPointer* pointer_ = nullptr;
  // While the rows are redrawn their editors go; that loss of focus saves nothing.
  bool redrawing_ = false;
  std::string focusedIp_;
  int focusedCursor_ = 0;
};

}  // namespace app
