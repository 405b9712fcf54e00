/*
 * Shows the ISP mode as a fixed navigation on the left and one replaceable panel on the right. The
 * navigation view model's four panel flags drive it: a change to one of them calls showPanel,
 * which builds the panel that is now due and deletes the old one. Pointers to a panel therefore do
 * not survive a switch.
 */
#include "pages/home/view/ispProxy/HomeIspProxyView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/api/HomeRightApiView.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"
#include "pages/home/view/ispProxy/HomeIspProxyLeftView.h"
#include "pages/home/view/ispProxy/HomeRightFavoriteListView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/ispProxy/HomeRightTodayListView.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeIspProxyView::HomeIspProxyView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), left_(new HomeIspProxyLeftView(context, this)), area_(new QWidget(this)) {
  layOutModeFrame(this, left_, kDividerWidth, area_);
  auto& navigation = context_.home.leftNavigationViewModel;
  for (Observable<bool>* flag : {&navigation.showProxyListPanel, &navigation.showTodayListPanel,
                                 &navigation.showFavoritePanel, &navigation.showApiPanel}) {
    watchWhileAlive<bool>(this, *flag, [this](bool) { showPanel(); });
  }
}

HomeRightProxyListView* HomeIspProxyView::proxyListPanel() const {
  return dynamic_cast<HomeRightProxyListView*>(panel_);
}

void HomeIspProxyView::showPanel() {
  auto& navigation = context_.home.leftNavigationViewModel;
  // A repeated call while the proxy list is already shown keeps that panel, and with it its rows
  // and scroll place.
  if (navigation.showProxyListPanel() && proxyListPanel()) return;
  // The next panel may show lists of the same flags.
  AnchoredDropDown::closeListsIn(panel_);
  QWidget* next = nullptr;
  // The flags are separate observables, so two may be on for a moment during a switch; the first
  // one in this order wins.
  if (navigation.showProxyListPanel()) {
    next = new HomeRightProxyListView(context_, area_);
  } else if (navigation.showTodayListPanel()) {
    next = new HomeRightTodayListView(context_, area_);
  } else if (navigation.showFavoritePanel()) {
    next = new HomeRightFavoriteListView(context_, area_);
  } else if (navigation.showApiPanel()) {
    next = new HomeRightApiView(context_, area_);
  }
  delete panel_;
  panel_ = next;
  // With no flag on, the area stays empty.
  if (!panel_) return;
  area_->layout()->addWidget(panel_);
  // A child added to a shown parent stays hidden until told.
  panel_->show();
}

}  // namespace app
