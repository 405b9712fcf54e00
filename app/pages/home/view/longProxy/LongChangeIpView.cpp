/*
 * Shows the candidates for replacing one used static IP and starts the confirmation of the one
 * pressed. The table model follows changeIpList, so the refresh button only sends a request and
 * the rows change when the list does. A press in the operate column is turned by choiceOf into a
 * self-contained choice, which goes to the first confirmation dialog. The view itself sends no
 * change request.
 */
#include "pages/home/view/longProxy/LongChangeIpView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/IspListPanelParts.h"
#include "pages/home/view/ispProxy/SortableHeader.h"
#include "pages/home/view/ispProxy/TableRowPointer.h"
#include "pages/home/view/longProxy/LongChangeIpTableModel.h"
#include "pages/home/viewModel/AlertViewModel.h"

namespace app {

namespace {

// The 0 marks the column that takes what the fixed ones leave: 80 + 3 * 140 + 90 = 590 of 796, so
// about 206 for the IP.
std::vector<int> changeIpWidths() { return {std::begin(LongChangeIpView::kColumnWidths), std::end(LongChangeIpView::kColumnWidths)}; }

const std::vector<SortableHeader::Column>& changeIpColumns() {
  const auto* w = LongChangeIpView::kColumnWidths;
  // Built once, at the first call, so the returned reference stays valid. The titles must keep the
  // order of LongChangeIpTableModel::Column, and they share their widths with the rows so that
  // both line up.
  static const std::vector<SortableHeader::Column> titles{{"IP", w[0], 0},    {"Ping", w[1], 0}, {"Region", w[2], 0},
                                                          {"State", w[3], 0}, {"City", w[4], 0}, {"Operate", w[5], 0}};
  return titles;
}

}  // namespace

LongChangeIpView::LongChangeIpView(const HomeViewContext& context, const StaticIpChange& change, QWidget* parent)
    : QFrame(parent), context_(context), change_(change) {
  setObjectName(QStringLiteral("changeIpCard"));
  setFixedSize(kSize);
  // The selector names this card, so the background and the rounded corners do not spread to child
  // frames.
  setStyleSheet(QStringLiteral("QFrame#changeIpCard { background: white; border-radius: 10px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The title bar also creates the close icon and stores it in close_, so the connection below has
  // to come after this call.
  column->addWidget(dialogTitleBar(QStringLiteral("images/PortForwardList_logo.png"), context_.tr("Proxy List"), close_, this));
  auto* header = new SortableHeader(changeIpColumns(), {}, {}, context_.tr, this);
  header->setFixedHeight(kHeaderHeight);
  column->addWidget(header);
  model_ = new LongChangeIpTableModel(context_.home.longProxyViewModel.changeIpList, context_.tr, this);
  rows_ = IspListPanelParts::makeRows(model_, changeIpWidths(), [] { return -1; }, this);
  rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  rows_->setStyleSheet(rows_->styleSheet() + thinScrollBarStyle());
  new TableRowPointer(rows_, [this](const QPoint& at) { onPress(at); }, {});
  column->addWidget(rows_, 1);
  column->addWidget(footer());
  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
}

QWidget* LongChangeIpView::footer() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(58);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 0, 20, 0);
  row->addStretch();
  refresh_ = IspListPanelParts::actionButton(context_.tr("Refresh"), kRefreshSize, IspListPanelParts::ButtonLook::filled, bar);
  fitToText(refresh_, kRefreshSize.width());
  row->addWidget(refresh_);
  connect(refresh_, &QPushButton::clicked, this,
          [this] { context_.home.longProxyViewModel.getChangeStaticListRequest(change_.country); });
  return bar;
}

LongChangeIpChoice LongChangeIpView::choiceOf(int row) const {
  // Looked up at the press, so a port bound while the list was open is found. With none bound, the
  // choice carries an empty port and nothing is freed later.
  const auto port = boundPort(context_.home.portForwardList(), change_.ip);
  // The values follow the field order of LongChangeIpChoice. Five of its fields could be swapped
  // without a compile error, as all are strings. The row must exist, since the model does not
  // check it.
  return {model_->maskedIp(row).toStdString(), change_.usedId, model_->line(row).sn, change_.type, port.value_or(""),
          change_.ip};
}

void LongChangeIpView::onPress(const QPoint& at) {
  const QModelIndex index = rows_->indexAt(at);
  // The point is in viewport coordinates, as indexAt expects. Below the last row it gives an
  // invalid index.
  if (!index.isValid() || index.column() != LongChangeIpTableModel::operate) return;
  context_.alerts.showLongChangeIpPreTipAlert(choiceOf(index.row()));
}

}  // namespace app
