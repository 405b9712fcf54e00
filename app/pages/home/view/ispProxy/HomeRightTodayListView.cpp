/*
 * Builds the panel of today's proxies: top view, search bar, sortable header, table and a row of
 * action buttons that changes in batch mode. The list, the batch flag and the check-all flag live
 * in the home controller; the buttons and presses change them there, and watchers bring the
 * changes back to the widgets. TableRowPointer hands presses on the table to onLeftPress, which
 * marks or copies, and onRightPress, which opens the row menu. The constructor's order counts, as
 * the table, its pointer handling and the overlays build on each other.
 */
#include "pages/home/view/ispProxy/HomeRightTodayListView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/Toaster.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeRightTopView.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/ispProxy/CellToolTip.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/IspListPanelParts.h"
#include "pages/home/view/ispProxy/ListSearchBar.h"
#include "pages/home/view/ispProxy/LoadingAnimation.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "pages/home/view/ispProxy/TableRowPointer.h"
#include "pages/home/view/ispProxy/TodayListTableModel.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"
#include "utils/ClipboardUtil.h"

namespace app {

namespace {

using namespace IspListPanelParts;
using namespace std::chrono_literals;
constexpr int kCheckMarkSize = 14;
constexpr auto kStateRest = 1000ms;
constexpr auto kCityAndIspRest = 500ms;

// The table takes its widths from the same array as the header, which keeps titles and cells
// aligned.
std::vector<int> todayWidths() {
  return {std::begin(HomeRightTodayListView::kColumnWidths), std::end(HomeRightTodayListView::kColumnWidths)};
}

const std::vector<SortableHeader::Column>& todayColumns() {
  const auto* w = HomeRightTodayListView::kColumnWidths;
  // The last number is a key and not the position: ProxyIP stands first with key 1, and state has
  // 0. addHeader asks for the IP title as cell(1), so a changed key would move the check-all mark
  // to another title.
  static const std::vector<SortableHeader::Column> columns{
      {"ProxyIP", w[0], 1}, {"Ping", w[1], 2},         {"Country", w[2], 3}, {"state", w[3], 0},
      {"City", w[4], 4},    {"ZIP", w[5], 5},          {"ISP", w[6], 6},     {"Extract Time", w[7], 7},
      {"Usable", w[8], 8},  {"Online", w[9], 9}};
  return columns;
}

QString checkMarkImage(bool checked) {
  return checked ? QStringLiteral("images/delete_selected.png") : QStringLiteral("images/delete_unselected.png");
}

}  // namespace

HomeRightTodayListView::HomeRightTodayListView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  HomePageController& home = context_.home;
  HomeSearchViewModel& filter = home.searchViewModel;
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("HomeRightTodayListView { background: #F5F7FA; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Made without a parent; addWidget makes this panel its parent and owner.
  column->addWidget(new HomeRightTopView(context_));
  bar_ = new ListSearchBar({home.todayListSearchController, "Support searching for Proxy IP and Country code",
                            filter.showTodayTypeSearch, filter.todayTypeText, filter.todayTypeIndex,
                            [&home] { home.showTodayTypeSearchView(); }, [&home] { home.searchTodayList(); }},
                           context_.tr, this);
  column->addWidget(bar_);
  // Creates header_, so it has to run before the header is added to the layout.
  addHeader();
  column->addWidget(header_);
  model_ = new TodayListTableModel(home.todayList, home.portForwardList, home.isBatchManagement, context_.tr, this);
  // The callback is made before pointer_ is set. It reads pointer_ through this on each call, so
  // it must not be called until the next statement has run.
  rows_ = makeRows(model_, todayWidths(), [this] { return pointer_->hoveredRow(); }, this);
  pointer_ = new TableRowPointer(rows_, [this](const QPoint& at) { onLeftPress(at); }, [this](const QPoint& at) { onRightPress(at); });
  // onRightPress opens the menu through this handler and skips it while it is empty.
  rowMenu_ = [this](int row, const TodayListModel& entry, QPoint at) { toggleRowMenu(row, entry, at); };
  toolTips_ = new CellToolTip(rows_, {{TodayListTableModel::state, kStateRest},
                                      {TodayListTableModel::city, kCityAndIspRest},
                                      {TodayListTableModel::isp, kCityAndIspRest}});
  // After a reset the same row number may stand for another entry or for none, so the remembered
  // row is dropped before the model changes.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { pointer_->forgetRow(); });
  // Stretch 1 gives the table the height that the other parts leave over.
  column->addWidget(rows_, 1);
  column->addSpacing(kActionGap);
  column->addWidget(actions());
  column->addSpacing(kActionGap);

  // The type drop-down and the loading animation are children of the panel but are not added to
  // its layout, so they can lie over the table.
  typeDropDown_ = bar_->addTypeDropDown(this);
  loading_ = new LoadingAnimation(this);
  watchWhileAlive<bool>(this, home.isTodayListLoading, [this](bool loading) {
    // Placed again at each change, because the table may have been moved since. raise() then puts
    // the animation above its siblings.
    placeLoading();
    loading_->setVisible(loading);
    if (loading) loading_->raise();
  });
}

void HomeRightTodayListView::addHeader() {
  HomePageController& home = context_.home;
  header_ = new SortableHeader(
      todayColumns(), home.todayListSortViewModel.columns,
      [&home](int key, bool ascending) {
        // Both the shown list and the result of unfilteredTodayListIfShown are looked up when the
        // user sorts, not when the header is built, so the sort works on the lists of that moment.
        home.todayListSortViewModel.todayListSort(home.todayList, key, ascending, home.unfilteredTodayListIfShown());
      },
      context_.tr, this);
  header_->setFixedHeight(kHeaderHeight);
  // The check-all mark stands inside the IP title; its press is its own, not a sort.
  checkAll_ = new QLabel(header_->cell(1));
  checkAll_->setFixedSize(kCheckMarkSize, kCheckMarkSize);
  checkAll_->setScaledContents(true);
  checkAll_->setCursor(Qt::PointingHandCursor);
  // Sends the label's events through eventFilter, which acts on a press and consumes it.
  checkAll_->installEventFilter(this);
  // The cast is unchecked, so the title cell must keep a box layout. Position 0 puts the mark to
  // the left of the title.
  static_cast<QBoxLayout*>(header_->cell(1)->layout())->insertWidget(0, checkAll_);
  // Ignores its argument and reads both flags itself, because the same function watches two
  // observables and either one may have changed.
  const auto show = [this, &home](bool) {
    checkAll_->setPixmap(AppImages::pixmap(checkMarkImage(home.isTodayListCheckAll())));
    checkAll_->setVisible(home.isBatchManagement());
  };
  watchWhileAlive<bool>(checkAll_, home.isTodayListCheckAll, show);
  watchWhileAlive<bool>(checkAll_, home.isBatchManagement, show);
}

QWidget* HomeRightTodayListView::actions() {
  auto* row = new QWidget(this);
  row->setFixedHeight(kActionHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 28, 0);
  layout->setSpacing(0);
  buttons_ = new QStackedWidget(row);
  // The order sets the page numbers: normal buttons are page 0 and batch buttons page 1, as the
  // watcher below expects.
  buttons_->addWidget(normalButtons());
  buttons_->addWidget(batchButtons());
  layout->addWidget(buttons_, 1);
  countryCode_ = IspListPanelParts::countryCodeLink(context_, row);
  layout->addWidget(countryCode_);
  watchWhileAlive<bool>(buttons_, context_.home.isBatchManagement,
                        [this](bool batch) { buttons_->setCurrentIndex(batch ? 1 : 0); });
  return row;
}

QWidget* HomeRightTodayListView::normalButtons() {
  auto* area = new QWidget(this);
  auto* layout = new QHBoxLayout(area);
  layout->setContentsMargins(28, 0, 20, 0);
  layout->setSpacing(kButtonGap);
  portForwardList_ = actionButton(context_.tr("Port Forward List"), kButtonSize, ButtonLook::filled, area);
  fingerprint_ = actionButton(context_.tr("Set up fingerprint browser"), kButtonSize, ButtonLook::outlined, area);
  // Lifts the upper width limit and keeps a lower one, so a long translation can widen the button
  // instead of being cut off. The height stays fixed.
  fingerprint_->setMinimumWidth(kFingerprintMinWidth);
  fingerprint_->setMaximumWidth(QWIDGETSIZE_MAX);
  fingerprint_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  refresh_ = actionButton(context_.tr("Refresh"), kButtonSize, ButtonLook::outlined, area);
  batch_ = actionButton(context_.tr("batch management"), kButtonSize, ButtonLook::outlined, area);
  // With the equal stretch after the buttons this centres the group, as both take the same share
  // of the spare width.
  layout->addStretch(1);
  for (QPushButton* button : {portForwardList_, fingerprint_, refresh_, batch_}) layout->addWidget(button);
  layout->addStretch(1);

  HomePageController& home = context_.home;
  connect(portForwardList_, &QPushButton::clicked, this, [this] { openPortForwardList(context_); });
  connect(fingerprint_, &QPushButton::clicked, this, [this] { openFingerprintBrowsers(context_); });
  // The callback is empty because the table shows home.todayList and needs nothing from the reply
  // itself.
  connect(refresh_, &QPushButton::clicked, this, [&home] { home.getTodayListRequest([](const auto&) {}); });
  // Only the flag is set here. Its watchers swap the button page and show the check-all mark.
  connect(batch_, &QPushButton::clicked, this, [&home] { home.isBatchManagement.set(true); });
  return area;
}

QWidget* HomeRightTodayListView::batchButtons() {
  auto* area = new QWidget(this);
  auto* layout = new QHBoxLayout(area);
  layout->setContentsMargins(14, 0, 0, 0);
  layout->setSpacing(0);
  return_ = actionButton(context_.tr("Return"), kButtonSize, ButtonLook::outlined, area);
  return_->setIcon(AppImages::pixmap(QStringLiteral("images/delete_return_icon.png")));
  return_->setIconSize({10, 10});
  delete_ = actionButton(context_.tr("Delete"), kButtonSize, ButtonLook::red, area);
  deleteExpired_ = actionButton(context_.tr("Delete only all expired IPs"), {250, 34}, ButtonLook::paleRed, area);
  deleteExpired_->setMinimumWidth(250);
  deleteExpired_->setMaximumWidth(QWIDGETSIZE_MAX);
  deleteExpired_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  layout->addWidget(return_);
  layout->addSpacing(148);
  layout->addWidget(delete_);
  layout->addSpacing(20);
  layout->addWidget(deleteExpired_);
  layout->addStretch(1);

  HomePageController& home = context_.home;
  // The marks and the check-all state stay for the next batch session.
  connect(return_, &QPushButton::clicked, this, [&home] { home.isBatchManagement.set(false); });
  connect(delete_, &QPushButton::clicked, this, [this] { deleteMarked(); });
  connect(deleteExpired_, &QPushButton::clicked, this, [this] { deleteExpired(); });
  return area;
}

void HomeRightTodayListView::deleteMarked() {
  // Nothing is deleted here. With no marked address the user gets a hint, and otherwise an alert
  // receives the addresses together with their list.
  const auto [ips, list] = context_.home.getTodayListSelectedIps();
  if (ips.empty()) return context_.home.showDeleteTodayListEmptyAlert("Please select the IP that needs to be deleted");
  context_.home.showDeleteTodayListAlert(ips, list);
}

void HomeRightTodayListView::deleteExpired() {
  // Has the same two outcomes as deleteMarked, with the addresses taken from
  // getTodayListDisableIps.
  const auto [ips, list] = context_.home.getTodayListDisableIps();
  if (ips.empty()) return context_.home.showDeleteTodayListEmptyAlert("No expired IPs");
  context_.home.showDeleteTodayListAlert(ips, list);
}

bool HomeRightTodayListView::eventFilter(QObject* watched, QEvent* event) {
  // Returning true stops the press at the mark, so the title around it does not take it as a
  // request to sort. Other events go on as usual.
  if (watched == checkAll_ && event->type() == QEvent::MouseButtonPress) {
    context_.home.setTodayListIsCheckAll();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// In the IP cell: the check mark (batch mode) toggles the row, the IP itself is copied; the
// rest of a row does nothing.
void HomeRightTodayListView::onLeftPress(const QPoint& at) {
  const QModelIndex index = rows_->indexAt(at);
  // A press below the last row gives an invalid index and ends here, as does one in another
  // column.
  if (!index.isValid() || index.column() != TodayListTableModel::ip) return;
  const QRect cell = rows_->visualRect(index);
  const bool batch = context_.home.isBatchManagement();
  // The mark reacts 4 pixels beyond each edge, so a mark of 14 pixels would take presses over 22.
  // It is tested before the text, so a press on it does not copy.
  if (batch && HomeListCell::markRect(cell).adjusted(-4, -4, 4, 4).contains(at)) return toggleRow(index.row());
  // The text's place depends on batch mode, so the flag is passed on to get the rectangle that
  // belongs to the current look.
  const QRect text = HomeListCell::textRect(cell, batch);
  const int ipWidth = rows_->fontMetrics().horizontalAdvance(index.data().toString());
  // Only the width of the written address counts, not the whole cell: with the text starting at 40
  // and 90 wide, presses from 40 to 130 copy.
  if (at.x() < text.left() || at.x() > text.left() + ipWidth) return;
  ClipboardUtil::setData(QString::fromStdString(model_->plainIp(index.row())));
  // A key of no table: shown as written in every language.
  if (context_.toaster) context_.toaster->showToast(ToastKind::success, context_.tr("复制成功"));
}

void HomeRightTodayListView::toggleRow(int row) {
  HomePageController& home = context_.home;
  home.todayList.update([row](std::vector<TodayListModel>& rows) {
    // The bound is tested against the list inside the update, so a row that is no longer there
    // changes nothing. The exclusive or with true flips the mark.
    if (row < static_cast<int>(rows.size())) rows[static_cast<std::size_t>(row)].isChecked ^= true;
  });
  // Has to follow the update, so that the check-all state is worked out from the new mark.
  home.updateTodayListIsCheckAll();
}

void HomeRightTodayListView::onRightPress(const QPoint& at) {
  const int row = rows_->rowAt(at.y());
  // rowAt returns -1 where there is no row, such as below the last one.
  if (row < 0) return;
  // An offline row gets a message instead of a menu. The early return also leaves open popups as
  // they are.
  if (!model_->isOnline(row)) {
    if (context_.toaster) context_.toaster->showToast(ToastKind::error, context_.tr("Line expired"));
    return;
  }
  if (rowMenu_) {
    rowMenu_(row, model_->row(row), TableRowPointer::rowMenuPoint(rows_, row, at));
  }
  context_.home.closeAllPopupView();
}

void HomeRightTodayListView::toggleRowMenu(int row, const TodayListModel& entry, QPoint at) {
  HomePageController& home = context_.home;
  RowContextMenu::toggle(
      home, context_.tr, {"today:" + model_->plainIp(row), TableRowPointer::rowOnScreen(rows_, row)},
      [&home, entry] { return home.menuViewModel.getItems(std::nullopt, std::nullopt, entry); }, at, this);
}

int HomeRightTodayListView::hoveredRow() const { return pointer_->hoveredRow(); }

void HomeRightTodayListView::placeLoading() {
  // The table and the animation share this panel as parent, so the table's geometry can be used
  // without conversion. Half the animation's size is taken off the centre to get its top left
  // corner.
  const QRect box = rows_->geometry();
  loading_->move(box.center().x() - LoadingAnimation::kSize / 2, box.center().y() - LoadingAnimation::kSize / 2);
}

void HomeRightTodayListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout moves the animation, so it has to follow the table by hand when the panel changes
  // size.
  placeLoading();
}

}  // namespace app
