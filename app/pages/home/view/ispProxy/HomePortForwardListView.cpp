/*
 * Shows the forwarded ports as a table on a dimmed overlay, with buttons below it to free or copy
 * them all. The table is fed by the controller's port list, and the mouse is handled in an event
 * filter on its viewport: moves mark the Bind IP cell under the pointer, and a left press becomes
 * a copy or a request to free one port. Freeing and copying all are left to the controller; single
 * copies go to the clipboard here and end in a toast.
 */
#include "pages/home/view/ispProxy/HomePortForwardListView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/Toaster.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/IspListPanelParts.h"
#include "pages/home/view/ispProxy/PortForwardTableModel.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"
#include "utils/ClipboardUtil.h"

namespace app {

namespace {

using IspListPanelParts::ButtonLook;
constexpr QSize kFooterButtonSize{90, 30};

std::vector<int> widths() {
  return {std::begin(HomePortForwardListView::kColumnWidths), std::end(HomePortForwardListView::kColumnWidths)};
}

// Built once, on first use, from the same widths as the table, so titles and cells start out
// aligned.
const std::vector<SortableHeader::Column>& columns() {
  const auto* w = HomePortForwardListView::kColumnWidths;
  static const std::vector<SortableHeader::Column> titles{
      {"Local IP ", w[0], 0}, {"Port", w[1], 0}, {"Port state", w[2], 0}, {"Bind IP", w[3], 0},
      {"City", w[4], 0},      {"Operate", w[5], 0}, {"Copy", w[6], 0}};
  return titles;
}

}  // namespace

HomePortForwardListView::HomePortForwardListView(const HomeViewContext& context, QWidget* parent)
    : DimmedPanelOverlay(kCardSize, parent), context_(context) {
  auto* column = new QVBoxLayout(panel());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(titleBar(QStringLiteral("images/PortForwardList_icon.png"), context_.tr("Port Forward List")));
  // Closing only clears the controller's flag; this view does not hide itself here.
  connect(closeIcon(), &QPushButton::clicked, this, [this] { context_.home.showPortForwardList.set(false); });
  auto* header = new SortableHeader(columns(), {}, {}, context_.tr, panel());
  header->setFixedHeight(kHeaderHeight);
  column->addWidget(header);
  HomePageController& home = context_.home;
  // The proxy host is passed as a function, so the model can ask for the current one instead of
  // keeping the value of this moment.
  model_ = new PortForwardTableModel(home.portForwardList, home.deviceIp, [&home] { return home.localProxyHost(); },
                                     context_.tr, this);
  // No row ever has index -1, so rows here get no hover tint; the Bind IP cell is marked through
  // the model instead.
  rows_ = IspListPanelParts::makeRows(model_, widths(), [] { return -1; }, panel());
  // The words of the state and action columns stay whole in every language.
  const std::vector<std::pair<int, std::vector<QString>>> whole{
      {PortForwardTableModel::state, {context_.tr("Used"), context_.tr("Free")}},
      {PortForwardTableModel::operate, {context_.tr("free")}},
      {PortForwardTableModel::copy, {context_.tr("Copy")}}};
  // Starts from the design widths and is handed to each of the three calls, with the header, so
  // that titles and cells can be fitted together.
  std::vector<int> fitted = widths();
  for (const auto& [column, texts] : whole) IspListPanelParts::fitColumnToTexts(rows_, header, fitted, column, texts);
  rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  rows_->setStyleSheet(rows_->styleSheet() + thinScrollBarStyle());
  // Qt sends a table's mouse events to its viewport, so a filter on the table itself would miss
  // them.
  rows_->viewport()->installEventFilter(this);
  column->addWidget(rows_, 1);
  column->addWidget(footer());
}

QWidget* HomePortForwardListView::footer() {
  auto* bar = new QWidget(panel());
  bar->setFixedHeight(kFooterHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 0, 20, 0);
  row->setSpacing(16);
  row->addStretch();
  freeAll_ = IspListPanelParts::actionButton(context_.tr("Free All"), kFooterButtonSize, ButtonLook::outlined, bar);
  copyAll_ = IspListPanelParts::actionButton(context_.tr("Copy All"), kFooterButtonSize, ButtonLook::filled, bar);
  // The 90-point width becomes a minimum and the upper limit is lifted, so a longer translation
  // can widen the button.
  for (QPushButton* button : {freeAll_, copyAll_}) {
    button->setMinimumWidth(kFooterButtonSize.width());
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    fitToText(button, kFooterButtonSize.width());
    row->addWidget(button);
  }
  HomePageController& home = context_.home;
  // The rows change only once the engine has let the ports go; a failure is a toast.
  connect(freeAll_, &QPushButton::clicked, this, [&home] { home.freeAllPort(); });
  connect(copyAll_, &QPushButton::clicked, this, [&home] { home.copyAll(); });
  return bar;
}

QRect HomePortForwardListView::cellRect(int row, int column) const { return rows_->visualRect(model_->index(row, column)); }

bool HomePortForwardListView::eventFilter(QObject* watched, QEvent* event) {
  // Events of other objects, or any that come before the table is made, belong to the base class.
  if (!rows_ || watched != rows_->viewport()) return DimmedPanelOverlay::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove: {
      const QModelIndex index = rows_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      // Any other column, or the space below the rows, gives -1 and clears the mark.
      model_->setHoveredBindIp(index.isValid() && index.column() == PortForwardTableModel::bindIp ? index.row() : -1);
      break;
    }
    case QEvent::Leave: model_->setHoveredBindIp(-1); break;
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::LeftButton) onTap(press->position().toPoint());
      // Presses of every button stop here, so the table does not start a selection or any press
      // handling of its own.
      return true;
    }
    default: break;
  }
  return DimmedPanelOverlay::eventFilter(watched, event);
}

void HomePortForwardListView::onTap(const QPoint& at) {
  const QModelIndex index = rows_->indexAt(at);
  // A tap counts only on a row that is bound; the read of *entry.bindIP below relies on this
  // check.
  if (!index.isValid() || !model_->isBound(index.row())) return;
  // Held by value, so the port text stays valid even if the list changes while the port is being
  // freed.
  const PortForwardModel entry = model_->entry(index.row());
  switch (index.column()) {
    case PortForwardTableModel::bindIp: return copied(QString::fromStdString(*entry.bindIP));
    case PortForwardTableModel::operate: return context_.home.freePort(entry.port);
    case PortForwardTableModel::copy:
      // The Copy column gives the local proxy host and the port joined by a colon, while a tap on
      // Bind IP copies that address alone.
      return copied(QString::fromStdString(context_.home.localProxyHost() + ":" + entry.port));
    default: return;
  }
}

void HomePortForwardListView::copied(const QString& text) {
  ClipboardUtil::setData(text);
  // The toaster may be null; the text is on the clipboard either way.
  if (context_.toaster) context_.toaster->showToast(ToastKind::success, context_.tr("Copy success!"));
}

}  // namespace app
