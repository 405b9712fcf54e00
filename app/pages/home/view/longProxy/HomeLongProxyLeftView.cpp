/*
 * Lays out a fixed-width white column once, from the brand row down to an empty holder at the
 * foot, and afterwards rebuilds only that holder. A click on an entry goes to the page controller
 * and switches nothing here; the entries are drawn from the same navigation model whose flags pick
 * the page. The foot follows the popupClosed flag through showFoot, which swaps one box for the
 * other.
 */
#include "pages/home/view/longProxy/HomeLongProxyLeftView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeNavigationEntry.h"
#include "pages/home/view/HomeSupportBox.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {
constexpr int kIndent = 30;
constexpr int kCaptionHeight = 34;
constexpr int kSideImageGap = 40;
}  // namespace

HomeLongProxyLeftView::HomeLongProxyLeftView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setFixedWidth(kWidth);
  setObjectName(QStringLiteral("homeLongLeft"));
  setAttribute(Qt::WA_StyledBackground);
  // The object name in the selector keeps the white background on this widget; a bare rule would
  // cascade to the children.
  setStyleSheet(QStringLiteral("QWidget#homeLongLeft { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 10, 0, 4);
  column->setSpacing(0);

  column->addLayout(navigationBrandRow(context_.home, kIndent, version_, this));
  column->addSpacing(20);

  auto* caption = textLabel(context_.tr("Exclusive long-term"), 10, HomeStyle::kGrey, false, this);
  // A long translation takes a second line.
  caption->setWordWrap(true);
  caption->setMinimumHeight(kCaptionHeight);
  caption->setContentsMargins(kIndent, 0, 8, 0);
  column->addWidget(caption);

  HomePageController& home = context_.home;
  LongLeftNavigationViewModel& navigation = home.longProxyViewModel.longLeftNavigationViewModel;
  // Positions in entries_ count from 0 while the controller's buttons count from 1, so entry 0
  // sends 1 and entry 1 sends 2.
  entries_[0] = new HomeNavigationEntry(
      context_.tr("ProxyList"),
      {navigation.proxyListBackground, navigation.proxyListIconOpacity, navigation.proxyListDotColor},
      [&home] { home.clickLongLeftButton(1); }, this);
  entries_[1] = new HomeNavigationEntry(
      context_.tr("Used List"), {navigation.usedListBackground, navigation.usedListIconOpacity, navigation.usedListDotColor},
      [&home] { home.clickLongLeftButton(2); }, this);
  for (auto* entry : entries_) column->addWidget(entry);
  column->addStretch();

  foot_ = new QWidget(this);
  // The layout has to be there before the watch below can call showFoot, which reads
  // foot_->layout() without a check.
  new QVBoxLayout(foot_);
  foot_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(foot_, 0, Qt::AlignHCenter);
  watchWhileAlive<bool>(this, home.leftNavigationViewModel.popupClosed, [this](bool closed) { showFoot(closed); });
}

void HomeLongProxyLeftView::showFoot(bool popupClosed) {
  QLayout* layout = foot_->layout();
  // Deleting a layout item leaves its widget alive, so both are deleted, the widget first because
  // the item is what leads to it. Pointers taken earlier from supportBox() or popupBox() dangle
  // after this loop.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  support_ = nullptr;
  popup_ = nullptr;
  if (popupClosed) {
    popup_ = new HomePopupSideBox(context_, kSideImageGap, foot_);
    layout->addWidget(popup_);
    return;
  }
  support_ = new HomeSupportBox(context_, QStringLiteral("images/help_icon.png"), foot_);
  support_->setFixedWidth(kSupportBoxWidth);
  support_->message()->setAlignment(Qt::AlignHCenter);
  layout->addWidget(support_);
}

}  // namespace app
