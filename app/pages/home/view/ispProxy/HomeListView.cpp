/*
 * Builds the proxy list page from top to bottom and ties it to the home controller, which holds
 * the lines, the loading flag and the sort order. Search asks for a first batch and the end of the
 * table asks for the next one through the loader; new rows reach the table as a model reset,
 * around which the scroll position is saved and put back. The table must exist before its row
 * pointer and its loader, since both are built on it. A right click goes to the row-menu handler,
 * and then the pop-ups are closed.
 */
#include "pages/home/view/ispProxy/HomeListView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/Toaster.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomeRightSearchView.h"
#include "pages/home/view/ispProxy/IspListPanelParts.h"
#include "pages/home/view/ispProxy/LazyLoadScrollView.h"
#include "pages/home/view/ispProxy/LoadingAnimation.h"
#include "pages/home/view/ispProxy/ProxyListTableModel.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "pages/home/view/ispProxy/TableRowPointer.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {

const std::vector<SortableHeader::Column>& proxyListColumns() {
  // Six widths come from the header; the last column's 0 stands for the rest of the row.
  static const std::vector<SortableHeader::Column> columns{
      {"ProxyIP", HomeListView::kColumnWidths[0]}, {"Ping", HomeListView::kColumnWidths[1]},
      {"Country", HomeListView::kColumnWidths[2]}, {"state", HomeListView::kColumnWidths[3]},
      {"City", HomeListView::kColumnWidths[4]},    {"ZIP", HomeListView::kColumnWidths[5]},
      {"ISP", 0}};
  return columns;
}

// "all" for a filter level left empty.
std::string orAll(const std::string& text) { return text.empty() ? "all" : text; }

}  // namespace

HomeListView::HomeListView(HomePageController& home, Translate tr, Toaster* toaster, QWidget* strip, QWidget* parent)
    : QWidget(parent), home_(home), tr_(std::move(tr)), toaster_(toaster) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (strip) column->addWidget(strip);
  column->addSpacing(kGapAboveBar);
  bar_ = new HomeRightSearchView(home_, tr_, true, this);
  connect(bar_->searchButton(), &QPushButton::clicked, this, [this] { search(); });
  column->addWidget(bar_);
  auto& sort = home_.proxyListSortViewModel;
  header_ = new SortableHeader(
      proxyListColumns(), sort.columns,
      [this](int key, bool ascending) { home_.proxyListSortViewModel.proxyListSort(home_.lineList, key, ascending); },
      tr_, this);
  column->addWidget(header_);
  rows_ = makeRows();
  column->addWidget(rows_);
  column->addStretch();

  // Made after the bar, header and table, because Qt stacks later siblings above earlier ones.
  dropDowns_ = bar_->addDropDowns(this);
  loading_ = new LoadingAnimation(this);
  // The animation is outside the layout, so it is placed before it is shown, and raised each time
  // to stand above siblings raised meanwhile.
  watchWhileAlive<bool>(this, home_.isLineListLoading, [this](bool loading) {
    placeLoading();
    loading_->setVisible(loading);
    if (loading) loading_->raise();
  });
}

QTableView* HomeListView::makeRows() {
  model_ = new ProxyListTableModel(home_.lineList, this);
  std::vector<int> widths(std::begin(kColumnWidths), std::end(kColumnWidths));
  // The table gets 126, 64, 84, 124, 162, 108, 0, the same seven widths as the header, so cells
  // line up under their titles.
  widths.push_back(0);
  // The lambda reads pointer_ when it is called, not here, because the pointer is only made once
  // the table exists.
  auto* rows = IspListPanelParts::makeRows(model_, widths, [this] { return pointer_->hoveredRow(); }, this);
  // From here the table owns the model, so the two are destroyed together.
  model_->setParent(rows);
  rows->setFixedHeight(kRowBoxHeight);
  pointer_ = new TableRowPointer(rows, {}, [this](const QPoint& at) { openRowMenu(at); });

  loader_ = new LazyLoadScrollView(
      rows, [this] { onEndOfPage(); },
      [this] { return home_.lineListNoMore() || home_.isLineListLoading() || home_.lineList().empty(); });
  // The view's own requests for more rows go through the loader as well, so they share its
  // one-batch-at-a-time state with scrolling and the wheel.
  model_->setFetchMore([this] { return loader_->canLoadMore(); }, [this] { loader_->loadMore(); });
  // Both values must be read before the reset replaces the rows. The hovered index is dropped too,
  // since it could name another line afterwards.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this, rows] {
    scrollBeforeReset_ = rows->verticalScrollBar()->value();
    rowsBeforeReset_ = model_->rowCount();
    pointer_->forgetRow();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this, rows] {
    // Going from 100 to 200 rows keeps the place; a sort (100 to 100) or a first fill (0 to 100)
    // starts at the top.
    if (model_->rowCount() > rowsBeforeReset_ && rowsBeforeReset_ > 0) {
      rows->verticalScrollBar()->setValue(scrollBeforeReset_);
    } else {
      rows->scrollToTop();
    }
  });
  return rows;
}

// The Search button: the usage event with the place asked for, then the first batch.
void HomeListView::search() {
  const HomeSearchViewModel& filter = home_.searchViewModel;
  const std::string place = orAll(filter.countryController()) + "-" + orAll(filter.stateController()) + "-" +
                            orAll(filter.cityController());
  if (home_.request) home_.request->logOperateRequest("click_search", place);
  home_.getLineListRequest(false, HomePageController::kLineBatch, [this](const HomePageController::LineRows& rows) {
    if (!toaster_) return;
    if (rows.empty()) {
      toaster_->showToast(ToastKind::info, tr_("Proxy list is empty, please check if the search criteria you enter are correct"));
    } else {
      toaster_->showToast(ToastKind::success, tr_("ProxyList search success"));
    }
  });
}

// The next batch; the controller says itself when the list has no more.
void HomeListView::onEndOfPage() {
  // The answer may arrive after the view is gone, so the loader is held weakly and skipped once
  // deleted.
  home_.loadMoreLineListRequest([loader = QPointer<LazyLoadScrollView>(loader_)](const HomePageController::LineRows&) {
    if (loader) loader->batchEnded();
  });
}

void HomeListView::openRowMenu(const QPoint& pointer) {
  const int row = rows_->rowAt(pointer.y());
  // rowAt gives -1 below the last row; such a click opens no menu but still closes the pop-ups.
  if (row >= 0 && rowMenu_) {
    rowMenu_(row, model_->line(row), TableRowPointer::rowMenuPoint(rows_, row, pointer),
             TableRowPointer::rowOnScreen(rows_, row));
  }
  home_.closeAllPopupView();
}

int HomeListView::hoveredRow() const { return pointer_->hoveredRow(); }

void HomeListView::placeLoading() { loading_->move((width() - LoadingAnimation::kSize) / 2, kLoadingTop); }

void HomeListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeLoading();
}

}  // namespace app
