/*
 * Lays out the static IP page as one scrolled column: a strip, a band with the filters and the
 * sortable header, and a table of fixed height. These parts are placed by hand: layoutContent()
 * derives their geometry from the viewport's width, and pinBand() keeps the band in sight while
 * scrolling. The header sorts the same static list the table's model reads, so a sort reaches the
 * rows through that list. The drop-down lists are children of the view, outside the scrolled
 * content, and are placed again as it scrolls.
 */
#include "pages/home/view/longProxy/HomeLongListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/LoadingAnimation.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "pages/home/view/ispProxy/TableRowPointer.h"
#include "pages/home/view/longProxy/HomeLongFilterBar.h"
#include "pages/home/view/longProxy/HomeLongRightTopView.h"
#include "pages/home/view/longProxy/LongProxyListTableModel.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {

// Six columns of equal width; "IP类型" has no sort key.
const std::vector<SortableHeader::Column>& staticListColumns() {
  // The last number is the key passed to proxyListSort(): 1 IP, 2 ping, 3 country, 4 state, 5
  // city. Its keys 6 and 7, zip and ISP, have no column here. The table hides its own header, so
  // this order has to match the columns of its model.
  static const std::vector<SortableHeader::Column> columns{
      {"ProxyIP", 0, 1}, {"IP类型", 0, 0}, {"Ping", 0, 2}, {"Country", 0, 3}, {"state", 0, 4}, {"City", 0, 5}};
  return columns;
}

}  // namespace

HomeLongListView::HomeLongListView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  scroller_ = new QScrollArea(this);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // layoutContent() sizes the content; a resizable scroller would set that size itself.
  scroller_->setWidgetResizable(false);
  scroller_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  column->addWidget(scroller_);

  // Made without a parent; the scroller takes ownership at setWidget() below.
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("homeLongListContent"));
  content_->setAttribute(Qt::WA_StyledBackground);
  content_->setStyleSheet(QStringLiteral("QWidget#homeLongListContent { background: %1; }").arg(QLatin1String(HomeStyle::kBand)));
  strip_ = new HomeLongRightTopView(context_, content_);
  rowBox_ = makeRowBox(content_);

  // Drawn over the rows once they scroll under it.
  band_ = new QWidget(content_);
  band_->setAttribute(Qt::WA_StyledBackground);
  band_->setObjectName(QStringLiteral("homeLongBand"));
  band_->setStyleSheet(QStringLiteral("QWidget#homeLongBand { background: %1; }").arg(QLatin1String(HomeStyle::kBand)));
  auto* bandColumn = new QVBoxLayout(band_);
  bandColumn->setContentsMargins(0, 0, 0, 0);
  bandColumn->setSpacing(0);
  bar_ = new HomeLongFilterBar(context_, band_);
  bandColumn->addWidget(bar_);
  HomeLongProxyViewModel& statics = context_.home.longProxyViewModel;
  header_ = new SortableHeader(
      staticListColumns(), statics.longProxyListSortViewModel.columns,
      [&statics](int key, bool ascending) { statics.longProxyListSortViewModel.proxyListSort(statics.staticList, key, ascending); },
      context_.tr, band_);
  auto* headerRow = new QHBoxLayout;
  // The same side margins as the row box, so the header's columns stand over the table's.
  headerRow->setContentsMargins(kRowBoxLeft, 0, kRowBoxRight, 0);
  headerRow->addWidget(header_);
  bandColumn->addLayout(headerRow);
  band_->setFixedHeight(HomeLongFilterBar::kHeight + SortableHeader::kHeight);
  band_->raise();

  scroller_->setWidget(content_);
  scroller_->viewport()->installEventFilter(this);
  // The band is part of the scrolled content, so holding it still means moving it by the scroll
  // value. With a strip 100 high, value 40 leaves the band at 100, and value 150 puts it at 150,
  // the top edge of the view.
  connect(scroller_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pinBand(); });

  dropDowns_ = bar_->addDropDowns(this);
  // The lists follow their fields when the column scrolls.
  connect(scroller_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    for (HomeSearchView* list : dropDowns_) {
      if (list->isVisible()) list->place();
    }
  });
  // Comes last, since it uses the strip, the band, the row box and the loading animation, which
  // must exist by then.
  layoutContent();
}

// Called once from the constructor. Besides returning the box it sets rows_, model_, pointer_ and
// loading_, on which the layout, the hover and the row menu depend.
QWidget* HomeLongListView::makeRowBox(QWidget* content) {
  auto* box = new QWidget(content);
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("background: white;"));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  rows_ = new QTableView(box);
  layout->addWidget(rows_);
  HomeLongProxyViewModel& statics = context_.home.longProxyViewModel;
  model_ = new LongProxyListTableModel(statics.staticList, context_.tr, rows_);
  rows_->setModel(model_);
  pointer_ = new TableRowPointer(rows_, {}, [this](const QPoint& at) { openRowMenu(at); });
  // The delegate asks for the hovered row through pointer_ each time it needs it, so pointer_ has
  // to be set before the table first paints.
  rows_->setItemDelegate(new HomeListCell([this] { return pointer_->hoveredRow(); }, rows_));
  rows_->horizontalHeader()->hide();
  // Shares the width equally among the columns, which keeps them in line with the separate header.
  rows_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  rows_->verticalHeader()->hide();
  rows_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  rows_->verticalHeader()->setDefaultSectionSize(HomeListCell::kRowHeight);
  rows_->setShowGrid(false);
  rows_->setFrameShape(QFrame::NoFrame);
  rows_->setSelectionMode(QAbstractItemView::NoSelection);
  rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rows_->setFocusPolicy(Qt::NoFocus);
  rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // After a reset the old row number may stand for another line, so the hover is dropped and the
  // table returns to its first row.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    pointer_->forgetRow();
    rows_->scrollToTop();
  });

  loading_ = new LoadingAnimation(box);
  watchWhileAlive<bool>(this, context_.home.isStaticListLoading, [this](bool loading) {
    loading_->setVisible(loading);
    // The table is a sibling in the same box and would otherwise be able to cover the animation.
    if (loading) loading_->raise();
  });
  return box;
}

void HomeLongListView::layoutContent() {
  const int width = scroller_->viewport()->width();
  const int stripHeight = strip_->height();
  const int bandHeight = band_->height();
  strip_->setGeometry(0, 0, width, stripHeight);
  // In a viewport narrower than the two side margins the width would turn negative; max holds it
  // at 0. The height is fixed, so surplus rows scroll inside the table, apart from the outer
  // scroller.
  rowBox_->setGeometry(kRowBoxLeft, stripHeight + bandHeight, std::max(0, width - kRowBoxLeft - kRowBoxRight), kRowBoxHeight);
  // Centred by the box's new width, so this has to follow the box's setGeometry().
  loading_->move((rowBox_->width() - LoadingAnimation::kSize) / 2, (kRowBoxHeight - LoadingAnimation::kSize) / 2);
  content_->resize(width, stripHeight + bandHeight + kRowBoxHeight);
  band_->resize(width, bandHeight);
  pinBand();
}

// The band stands under the strip, and at the top of the view once the strip has scrolled away.
void HomeLongListView::pinBand() { band_->move(0, std::max(strip_->height(), scroller_->verticalScrollBar()->value())); }

bool HomeLongListView::eventFilter(QObject* watched, QEvent* event) {
  // The viewport is watched and not this widget, because its width also changes when the vertical
  // scroll bar comes or goes. The event is still passed on, so the scroller handles its own
  // resize.
  if (watched == scroller_->viewport() && event->type() == QEvent::Resize) layoutContent();
  return QWidget::eventFilter(watched, event);
}

int HomeLongListView::hoveredRow() const { return pointer_->hoveredRow(); }

void HomeLongListView::openRowMenu(const QPoint& pointer) {
  // rowAt() gives -1 where there is no row; then, or while rowMenu_ is unset, no menu is
  // requested. closeAllPopupView() runs in either case, after the menu callback.
  const int row = rows_->rowAt(pointer.y());
  if (row >= 0 && rowMenu_) {
    rowMenu_(row, model_->line(row), TableRowPointer::rowMenuPoint(rows_, row, pointer),
             TableRowPointer::rowOnScreen(rows_, row));
  }
  context_.home.closeAllPopupView();
}

}  // namespace app
