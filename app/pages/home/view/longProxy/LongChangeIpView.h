#pragma once
// The candidates of a change of a used static IP, 796 by 576: the bar with the logo, "Proxy
// List" and the close icon; the column titles; one row per candidate of changeIpList, redrawn
// whenever it changes (it opens with what the last request left there); "Refresh", which asks
// for the country's candidates again. "change" on a row opens the rule dialog for that
// candidate over the list; a press elsewhere on a row does nothing.
#include <QFrame>
#include <QPushButton>
#include <QTableView>

#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/longProxy/LongChangeIpChoice.h"

namespace app {

class LongChangeIpTableModel;

class LongChangeIpView : public QFrame {
 public:
  static constexpr QSize kSize{796, 576};
  static constexpr QSize kRefreshSize{90, 30};
  static constexpr int kHeaderHeight = 34;
  static constexpr int kColumnWidths[] = {0, 80, 140, 140, 140, 90};

  LongChangeIpView(const HomeViewContext& context, const StaticIpChange& change, QWidget* parent = nullptr);

  QTableView* rows() const { return rows_; }
  LongChangeIpTableModel* model() const { return model_; }
  QPushButton* refreshButton() const { return refresh_; }
  QPushButton* closeIcon() const { return close_; }
  // What "change" on that row hands to the rule dialog.
  LongChangeIpChoice choiceOf(int row) const;

 private:
  QWidget* footer();
  void onPress(const QPoint& at);

  HomeViewContext context_;
  StaticIpChange change_;
  QTableView* rows_ = nullptr;
  LongChangeIpTableModel* model_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace app
