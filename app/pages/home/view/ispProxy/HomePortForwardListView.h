#pragma once
// The port-forward list over the whole window: the dimmed backdrop and, centred on it, the
// 796 by 576 card with its title and close icon, the column titles, one row per local port
// of portForwardList and the "Free All" and "Copy All" buttons. A tap on a bound IP copies
// it, "free" frees that port, "Copy" copies host:port.
#include <QPushButton>
#include <QTableView>

#include "pages/home/view/DimmedPanelOverlay.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class PortForwardTableModel;

class HomePortForwardListView : public DimmedPanelOverlay {
 public:
  static constexpr QSize kCardSize{796, 576};
  static constexpr int kHeaderHeight = 34;
  static constexpr int kFooterHeight = 58;
  static constexpr int kColumnWidths[] = {0, 70, 76, 120, 104, 100, 80};

  explicit HomePortForwardListView(const HomeViewContext& context, QWidget* parent = nullptr);

  QFrame* card() const { return panel(); }
  QTableView* rows() const { return rows_; }
  PortForwardTableModel* model() const { return model_; }
  QPushButton* freeAllButton() const { return freeAll_; }
  QPushButton* copyAllButton() const { return copyAll_; }
  // Where the row's cell of that column stands in the rows' viewport.
  QRect cellRect(int row, int column) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* footer();
  void onTap(const QPoint& at);
  void copied(const QString& text);

  HomeViewContext context_;
  QTableView* rows_ = nullptr;
  PortForwardTableModel* model_ = nullptr;
  QPushButton* freeAll_ = nullptr;
  QPushButton* copyAll_ = nullptr;
};

}  // namespace app
