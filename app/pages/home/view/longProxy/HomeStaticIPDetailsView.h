#pragma once
// The static package details over the whole window: the dimmed backdrop and, centred on it,
// the 622 by 466 panel with its title and close icon, five equal columns ("IP类型", "Region",
// "Validity", "Balance", "Operate") and one row per package with IPs left, whose "Use" points
// the static list at that package. A press beside the panel leaves the overlay open.
#include <QTableView>

#include "pages/home/view/DimmedPanelOverlay.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class StaticDetailsTableModel;

class HomeStaticIPDetailsView : public DimmedPanelOverlay {
 public:
  static constexpr QSize kPanelSize{622, 466};
  static constexpr int kHeaderHeight = 36;
  static constexpr int kRowHeight = 32;

  explicit HomeStaticIPDetailsView(const HomeViewContext& context, QWidget* parent = nullptr);

  QTableView* rows() const { return rows_; }
  StaticDetailsTableModel* model() const { return model_; }
  // Where the row's cell of that column stands in the rows' viewport.
  QRect cellRect(int row, int column) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* columnHeader();

  HomeViewContext context_;
  QTableView* rows_ = nullptr;
  StaticDetailsTableModel* model_ = nullptr;
};

}  // namespace app
