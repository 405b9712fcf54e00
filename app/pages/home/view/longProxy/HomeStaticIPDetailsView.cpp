/*
 * Builds the details panel and turns a left press in the operate column into the choice of a
 * package. The rows come from a table model bound to the view model's staticInfo. Presses on them
 * reach eventFilter, which finds the cell and hands that row's package to useStaticPackage. The
 * close icon only sets isShowStaticDetails to false, and the view does not take itself down.
 */
#include "pages/home/view/longProxy/HomeStaticIPDetailsView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/IspListPanelParts.h"
#include "pages/home/view/longProxy/StaticDetailsTableModel.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {
// Translation keys in the order of the model's columns. A missing entry would compile as a null
// pointer and reach the translation in columnHeader.
constexpr const char* kTitles[StaticDetailsTableModel::kColumns] = {"IP类型", "Region", "Validity", "Balance", "Operate"};
}  // namespace

HomeStaticIPDetailsView::HomeStaticIPDetailsView(const HomeViewContext& context, QWidget* parent)
    : DimmedPanelOverlay(kPanelSize, parent), context_(context) {
  auto* column = new QVBoxLayout(panel());
  column->setContentsMargins(0, 0, 0, 10);
  column->setSpacing(0);
  column->addWidget(titleBar(QStringLiteral("images/PortForwardList_logo.png"), context_.tr("Details")));
  connect(closeIcon(), &QPushButton::clicked, this,
          [this] { context_.home.longProxyViewModel.isShowStaticDetails.set(false); });
  column->addWidget(columnHeader());
  model_ = new StaticDetailsTableModel(context_.home.longProxyViewModel.staticInfo, context_.tr, this);
  // A width of 0 in every column gives them equal shares, to match the titles above.
  rows_ = IspListPanelParts::makeRows(model_, std::vector<int>(StaticDetailsTableModel::kColumns, 0),
                                      [] { return -1; }, panel());
  rows_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Appended, because setStyleSheet replaces the sheet the table already has.
  rows_->setStyleSheet(rows_->styleSheet() + thinScrollBarStyle());
  // A table receives its mouse presses on the viewport, so a filter on the table itself would miss
  // them.
  rows_->viewport()->installEventFilter(this);
  column->addWidget(rows_, 1);
}

QWidget* HomeStaticIPDetailsView::columnHeader() {
  auto* band = new QWidget(panel());
  band->setFixedHeight(kHeaderHeight);
  band->setAttribute(Qt::WA_StyledBackground);
  band->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(HomeStyle::kBand)));
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (const char* key : kTitles) {
    auto* title = textLabel(context_.tr(key), 9, "#4E5969", false, band);
    title->setAlignment(Qt::AlignCenter);
    // Equal shares, as the rows' columns below them.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the text's own width ignored, each title gets about 124 of the panel's 622 pixels,
    // however long its translation.
    row->addWidget(title, 1);
  }
  return band;
}

QRect HomeStaticIPDetailsView::cellRect(int row, int column) const {
  return rows_->visualRect(model_->index(row, column));
}

bool HomeStaticIPDetailsView::eventFilter(QObject* watched, QEvent* event) {
  // rows_ is null until the constructor has made the table, so it is tested first. The second
  // press of a double click has another event type and goes to the base, so it does not choose a
  // package twice.
  if (!rows_ || watched != rows_->viewport() || event->type() != QEvent::MouseButtonPress) {
    return DimmedPanelOverlay::eventFilter(watched, event);
  }
  auto* press = static_cast<QMouseEvent*>(event);
  const QModelIndex index = rows_->indexAt(press->position().toPoint());
  if (press->button() == Qt::LeftButton && index.isValid() && index.column() == StaticDetailsTableModel::operate) {
    // A copy: the overlay and its model go while the package is put to use.
    const StaticInfoListModel package = model_->package(index.row());
    context_.home.longProxyViewModel.useStaticPackage(package);
  }
  // Every press on the rows ends here, including other buttons and columns, so the table itself
  // does not react to it.
  return true;
}

}  // namespace app
