#pragma once
// The port-forward list over the whole window: a dimmed backdrop and, centred on it, the
// 796 by 576 card with its title and close icon, the column titles, one row per local port
// of portForwardList and the "Free All" and "Copy All" buttons. A tap on a bound IP copies
// it, "free" frees that port, "Copy" copies host:port. The backdrop takes every press, so the
// window under it stays as it is.
#include <QFrame>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class PortForwardTableModel;

class HomePortForwardListView : public QWidget {
 public:
  static constexpr QSize kCardSize{796, 576};
  static constexpr int kHeaderHeight = 34;
  static constexpr int kFooterHeight = 58;
  static constexpr int kColumnWidths[] = {0, 70, 76, 120, 104, 100, 80};

  explicit HomePortForwardListView(const HomeViewContext& context, QWidget* parent = nullptr);

  QFrame* card() const { return card_; }
  QTableView* rows() const { return rows_; }
  PortForwardTableModel* model() const { return model_; }
  QPushButton* closeIcon() const { return close_; }
  QPushButton* freeAllButton() const { return freeAll_; }
  QPushButton* copyAllButton() const { return copyAll_; }
  // Where the row's cell of that column stands in the rows' viewport.
  QRect cellRect(int row, int column) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* titleBar();
  QWidget* footer();
  void onTap(const QPoint& at);
  void copied(const QString& text);

  HomeViewContext context_;
  QFrame* card_ = nullptr;
  QTableView* rows_ = nullptr;
  PortForwardTableModel* model_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* freeAll_ = nullptr;
  QPushButton* copyAll_ = nullptr;
};

}  // namespace app
