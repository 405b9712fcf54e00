/*
 * Shows the used static IPs as a table whose rows, sort order and loading flag live in the home
 * view models. Changes to the list or the flag lead to showLayers(), which picks between rows,
 * empty panel and animation. Presses reach onLeftPress() and onRightPress() through
 * TableRowPointer; they find the row and column under the point and start a copy, change, renewal,
 * edit, deletion or menu. Hover over the edit icon and resizes of the box arrive through
 * eventFilter() instead. Construction order matters, since the callbacks use widgets that rowBox()
 * creates.
 */
#include "pages/home/view/longProxy/HomeLongRightUsedListView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <numeric>

#include "common/Toaster.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HeaderTitleWidths.h"
#include "pages/home/view/HomeProxyListActions.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/ispProxy/IspListPanelParts.h"
#include "pages/home/view/ispProxy/LoadingAnimation.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "pages/home/view/ispProxy/TableRowPointer.h"
#include "pages/home/view/longProxy/HomeLongRightTopView.h"
#include "pages/home/view/longProxy/LongUsedListCell.h"
#include "pages/home/view/longProxy/LongUsedListEmptyPanel.h"
#include "pages/home/view/longProxy/LongUsedListFilterBar.h"
#include "pages/home/view/longProxy/LongUsedListTableModel.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/view/SignInWidgets.h"
#include "utils/ClipboardUtil.h"

namespace app {

namespace {

using Model = LongUsedListTableModel;
using SortColumn = LongUsedListSortViewModel::Column;

// The order must match the columns of the table model, because applyColumnWidths() gives header
// and table the same widths by index. The last value is the sort key; columns without a SortColumn
// carry 0. The list is built once, on the first call.
const std::vector<SortableHeader::Column>& usedListColumns() {
  static const std::vector<SortableHeader::Column> columns{
      {"ProxyIP", 0, SortColumn::kProxyIp},   {"IP类型", 0, 0},
      {"Country", 0, SortColumn::kCountry},   {"state", 0, SortColumn::kState},
      {"City", 0, SortColumn::kCity},         {"Username", 0, 0},
      {"Password", 0, 0},                     {"Extract Time", 0, SortColumn::kExtractTime},
      {"Expire Time", 0, SortColumn::kExpireTime}, {"Remark", 0, 0},
      {"Operate", 0, 0}};
  return columns;
}

// Each column's share of width, the last one taking what the rounding left.
std::vector<int> shareWidths(int width) {
  const int shares = std::accumulate(std::begin(Model::kShares), std::end(Model::kShares), 0);
  std::vector<int> widths;
  int used = 0;
  for (int column = 0; column < Model::kColumns; ++column) {
    // Multiplying before dividing keeps the integer division from turning the shares into 0. Three
    // equal shares of a width of 100, for example, would give 33, 33 and, as the remainder, 34.
    const int share = column + 1 < Model::kColumns ? width * Model::kShares[column] / shares : width - used;
    widths.push_back(std::max(0, share));
    used += share;
  }
  return widths;
}

}  // namespace

HomeLongRightUsedListView::HomeLongRightUsedListView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("homeLongUsedList"));
  setStyleSheet(QStringLiteral("QWidget#homeLongUsedList { background: %1; }").arg(QLatin1String(HomeStyle::kBand)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_ = new HomeLongRightTopView(context_, this);
  column->addWidget(strip_);
  bar_ = new LongUsedListFilterBar(context_, this);
  column->addWidget(bar_);
  auto* boxRow = new QHBoxLayout;
  boxRow->setContentsMargins(kBoxLeft, 0, kBoxRight, 0);
  boxRow->addWidget(rowBox());
  column->addLayout(boxRow, 1);
  column->addSpacing(kBarGap);
  column->addWidget(bottomBar());
  column->addSpacing(kBarGap);
  typeDropDown_ = bar_->addTypeDropDown(this);

  HomePageController& home = context_.home;
  // Both watches call showLayers() because the choice of layer depends on the list and the loading
  // flag together. They are set up after rowBox(), which creates the layers being switched.
  watchWhileAlive<std::vector<UsedListModel>>(this, home.longProxyViewModel.usedList,
                                              [this](const std::vector<UsedListModel>&) { showLayers(); });
  watchWhileAlive<bool>(this, home.isStaticUsedListLoading, [this](bool) { showLayers(); });
}

QWidget* HomeLongRightUsedListView::rowBox() {
  box_ = new QWidget(this);
  box_->setObjectName(QStringLiteral("usedListBox"));
  box_->setAttribute(Qt::WA_StyledBackground);
  box_->setStyleSheet(QStringLiteral("QWidget#usedListBox { background: white; }"));
  auto* layout = new QVBoxLayout(box_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  HomePageController& home = context_.home;
  HomeLongProxyViewModel& statics = home.longProxyViewModel;
  // Sorting works on the view model's list and not inside the table view, so row numbers in the
  // table and positions in the list stay the same thing.
  header_ = new SortableHeader(
      usedListColumns(), statics.longUsedListSortViewModel.columns,
      [&statics](int key, bool ascending) { statics.longUsedListSortViewModel.usedListSort(statics.usedList, key, ascending); },
      context_.tr, box_);
  header_->setFixedHeight(kHeaderHeight);
  layout->addWidget(header_);

  model_ = new Model(statics.usedList, home.portForwardList, context_.tr, this);
  // pointer_ is still null here, as it needs rows_ first. The lambda reads it only when called, so
  // nothing may ask for the hovered row before pointer_ is set below.
  rows_ = IspListPanelParts::makeRows(model_, {}, [this] { return pointer_->hoveredRow(); }, box_);
  // A Qt view does not own its delegate, so the replaced one must be deleted by hand. That happens
  // after the new one is set, so the view never holds a dangling pointer.
  QAbstractItemDelegate* plainCell = rows_->itemDelegate();
  rows_->setItemDelegate(new LongUsedListCell([this] { return pointer_->hoveredRow(); }, rows_));
  delete plainCell;
  // Fixed sections cannot be dragged by the user; only applyColumnWidths() changes them, which
  // keeps them under their header titles.
  for (int i = 0; i < Model::kColumns; ++i) rows_->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Fixed);
  rows_->setStyleSheet(rows_->styleSheet() + thinScrollBarStyle());
  pointer_ = new TableRowPointer(rows_, [this](const QPoint& at) { onLeftPress(at); },
                                 [this](const QPoint& at) { onRightPress(at); });
  // Mouse events of an item view go to its viewport, not to the table itself, so the filter has to
  // sit there.
  rows_->viewport()->installEventFilter(this);
  keepPointerThroughResets();
  layout->addWidget(rows_, 1);

  // The empty panel shares the stretch with the rows, which works because showLayers() never shows
  // both. The animation is in no layout and is placed by hand.
  empty_ = new LongUsedListEmptyPanel(context_, box_);
  layout->addWidget(empty_, 1);
  loading_ = new LoadingAnimation(box_);
  // Installed last: handling a resize touches the header, the rows, the empty panel and the
  // animation, and all of them exist by now.
  box_->installEventFilter(this);
  return box_;
}

// A redraw rebuilds every row in place: the table keeps its scroll position and the row under
// the pointer stays tinted, unless the list became shorter than that.
void HomeLongRightUsedListView::keepPointerThroughResets() {
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // With row 4 hovered, a reset to 5 rows keeps the tint, while a reset to 4 rows forgets it,
    // since the last valid row is then 3.
    if (pointer_->hoveredRow() >= model_->rowCount()) pointer_->forgetRow();
  });
}

QWidget* HomeLongRightUsedListView::bottomBar() {
  auto* row = new QWidget(this);
  row->setFixedHeight(kBarHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 28, 0);
  layout->setSpacing(0);
  HomePageController& home = context_.home;
  const HomeProxyListActions actions =
      HomeProxyListActions::build(context_, row, true, [&home] { home.longProxyViewModel.getStaticUsedListRequest(); });
  portForwardList_ = actions.portForwardList;
  fingerprint_ = actions.fingerprint;
  refresh_ = actions.refresh;
  countryCode_ = IspListPanelParts::countryCodeLink(context_, row);
  layout->addStretch(1);
  layout->addLayout(actions.buttons);
  layout->addStretch(1);
  layout->addWidget(countryCode_);
  return row;
}

// Loading over a filled list leaves the rows visible with the animation on top; loading over an
// empty list shows the animation alone. The empty panel waits until loading ends, so it does not
// claim there is nothing while the answer is pending.
void HomeLongRightUsedListView::showLayers() {
  const bool loading = context_.home.isStaticUsedListLoading();
  const bool empty = context_.home.longProxyViewModel.usedList().empty();
  rows_->setVisible(!empty);
  empty_->setVisible(empty && !loading);
  loading_->setVisible(loading);
  if (loading) {
    // The position depends on the current box size, which is why a resize calls this method again.
    loading_->move((box_->width() - LoadingAnimation::kSize) / 2, (box_->height() - LoadingAnimation::kSize) / 2);
    loading_->raise();
  }
}

// From the box, which stays in view when the rows give way to the empty panel.
void HomeLongRightUsedListView::applyColumnWidths() {
  // The longer titles of some languages take their room from the columns that can spare it.
  const std::vector<int> widths = widthsKeepingTitles(*header_, shareWidths(box_->width()));
  header_->setColumnWidths(widths);
  for (int i = 0; i < Model::kColumns; ++i) rows_->setColumnWidth(i, widths[static_cast<std::size_t>(i)]);
}

// Only observes: the base implementation returns false, so the viewport and the box still handle
// their events normally.
bool HomeLongRightUsedListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rows_->viewport()) {
    switch (event->type()) {
      case QEvent::MouseMove: trackEditHover(static_cast<QMouseEvent*>(event)->position().toPoint()); break;
      case QEvent::Leave: model_->setEditHover(std::nullopt); break;
      default: break;
    }
  } else if (watched == box_ && event->type() == QEvent::Resize) {
    applyColumnWidths();
    showLayers();
  }
  return QWidget::eventFilter(watched, event);
}

int HomeLongRightUsedListView::hoveredRow() const { return pointer_->hoveredRow(); }

QRect HomeLongRightUsedListView::cellRect(int row, int column) const { return rows_->visualRect(model_->index(row, column)); }

// The rectangle is worked out from the displayed text and the table's font, so the area that
// reacts follows the length of the translated link.
QRect HomeLongRightUsedListView::actionRect(int row) const {
  const QModelIndex index = model_->index(row, Model::operate);
  return LongUsedListCell::linkRect(rows_->visualRect(index), index.data().toString(), rows_->fontMetrics());
}

QRect HomeLongRightUsedListView::iconRect(int row) const {
  const QModelIndex index = model_->index(row, Model::operate);
  return LongUsedListCell::iconRect(rows_->visualRect(index), index.data().toString(), rows_->fontMetrics());
}

QRect HomeLongRightUsedListView::eyeRect(int row) const { return LongUsedListCell::eyeRect(cellRect(row, Model::password)); }

void HomeLongRightUsedListView::trackEditHover(const QPoint& at) {
  const int row = rows_->rowAt(at.y());
  // Below the last row rowAt() gives -1, so the range test must come before the model is asked.
  // Rows that are not available have a delete icon there and get no edit hover. The hover is
  // stored by id, not by row number, so it stays with its IP when the order changes.
  const bool onEdit = row >= 0 && model_->rowState(row).available && iconRect(row).contains(at);
  model_->setEditHover(onEdit ? std::optional<std::int64_t>(model_->row(row).id) : std::nullopt);
}

// The link and the icons act on the press, as the rest of the list does.
void HomeLongRightUsedListView::onLeftPress(const QPoint& at) {
  // The index is invalid where no cell lies under the point, and such a press does nothing.
  const QModelIndex index = rows_->indexAt(at);
  if (!index.isValid()) return;
  const int row = index.row();
  switch (index.column()) {
    case Model::ip: return copyIp(row);
    case Model::password:
      // The revealed state is kept by id, so it follows the IP through sorting and refreshing. A
      // press beside the eye changes nothing.
      if (eyeRect(row).contains(at)) model_->setRevealed(model_->row(row).id, !model_->isRevealed(model_->row(row).id));
      return;
    case Model::operate:
      // The link and the icon share this cell, so each is tested by its own rectangle; a press
      // between them falls through to the plain return.
      if (actionRect(row).contains(at)) return model_->rowState(row).needsChange ? change(row) : renew(row);
      if (iconRect(row).contains(at)) return editOrDelete(row);
      return;
    default: return;
  }
}

void HomeLongRightUsedListView::copyIp(int row) {
  // The copy does not depend on the toaster: without one in the context only the message is left
  // out.
  ClipboardUtil::setData(QString::fromStdString(model_->row(row).ip));
  // A key of no table: shown as written in every language.
  if (context_.toaster) context_.toaster->showToast(ToastKind::success, context_.tr("复制成功"));
}

void HomeLongRightUsedListView::change(int row) {
  // A copy, so the fields used after the first request do not depend on the model's row staying in
  // place. The candidates for the IP's country are requested before the alert opens.
  const UsedListModel used = model_->row(row);
  HomeLongProxyViewModel& statics = context_.home.longProxyViewModel;
  statics.getChangeStaticListRequest(used.country);
  statics.showChangeStaticIPAlert(std::to_string(used.id), used.country, model_->rowState(row).changeType, used.ip);
}

// Reached from the "Renew" link and from a right press on a row without a menu. A missing expiry
// time is passed as 0.
void HomeLongRightUsedListView::renew(int row) {
  const UsedListModel& used = model_->row(row);
  context_.home.longProxyViewModel.showRenewStaticIPDetailsAlert(used.ip, std::to_string(used.id),
                                                                 used.expired.value_or(0), used.country);
}

void HomeLongRightUsedListView::editOrDelete(int row) {
  const UsedListModel used = model_->row(row);
  // The same icon position means edit for an available row and delete for any other, so this test
  // must agree with the one in trackEditHover().
  if (model_->rowState(row).available) {
    return context_.alerts.showLongProxyEditAlert(used.id, used.ip, model_->plainPassword(row), model_->account(row),
                                                  used.remark.value_or(""));
  }
  HomeLongProxyViewModel& statics = context_.home.longProxyViewModel;
  // Nothing is deleted here: the request sits in the callback handed to the alert. It captures the
  // id by value, because the row may have moved or gone by the time of the answer.
  context_.alerts.showDeleteStaticUsedAlert(used.ip, [&statics, id = used.id] { statics.delStaticUsedRequest(id); });
}

// An IP that is not available has no menu: its right click offers the renewal instead.
void HomeLongRightUsedListView::onRightPress(const QPoint& at) {
  // Only the height counts, so the whole row reacts whatever the column. Below the last row this
  // is -1, and the press just closes the popups.
  const int row = rows_->rowAt(at.y());
  if (row >= 0) {
    if (model_->rowState(row).rightClick == Model::RightClick::menu) toggleRowMenu(row, at);
    else renew(row);
  }
  context_.home.closeAllPopupView();
}

void HomeLongRightUsedListView::toggleRowMenu(int row, const QPoint& at) {
  // Copied, since the items callback below tells the list again before it uses the record, and the
  // rows may be rebuilt by that. The menu's key is built from the id, so an id of 57 gives
  // "used:57" wherever the row stands.
  const UsedListModel used = model_->row(row);
  const QPoint menuAt = TableRowPointer::rowMenuPoint(rows_, row, at);
  HomePageController& home = context_.home;
  RowContextMenu::toggle(
      home, context_.tr, {"used:" + std::to_string(used.id), TableRowPointer::rowOnScreen(rows_, row)},
      [&home, used] {
        home.longProxyViewModel.republishUsedList();
        // The static list passes 1 with a line and no used record; here it is 2 with the record
        // and no line.
        return home.menuViewModel.getStaticItems(2, std::nullopt, used);
      },
      menuAt, this);
}

}  // namespace app
