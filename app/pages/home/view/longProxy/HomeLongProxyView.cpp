/*
 * Puts the left navigation beside an area that holds at most one page, and swaps that page as the
 * navigation model's flags change. The left column stays for the life of the view, while a page is
 * built when chosen and deleted when left, so nothing kept in its widgets survives a switch.
 */
#include "pages/home/view/longProxy/HomeLongProxyView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"
#include "pages/home/view/longProxy/HomeLongProxyLeftView.h"
#include "pages/home/view/longProxy/HomeLongRightProxyListView.h"
#include "pages/home/view/longProxy/HomeLongRightUsedListView.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeLongProxyView::HomeLongProxyView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), left_(new HomeLongProxyLeftView(context, this)), area_(new QWidget(this)) {
  layOutModeFrame(this, left_, kDividerWidth, area_);
  auto& navigation = context_.home.longProxyViewModel.longLeftNavigationViewModel;
  // A switch can change both flags, so both are watched, and showPage reads them afresh instead of
  // using the value passed in.
  for (Observable<bool>* flag : {&navigation.showProxyList, &navigation.showUsedList}) {
    watchWhileAlive<bool>(this, *flag, [this](bool) { showPage(); });
  }
}

HomeLongRightProxyListView* HomeLongProxyView::proxyListPage() const {
  return dynamic_cast<HomeLongRightProxyListView*>(page_);
}

HomeLongRightUsedListView* HomeLongProxyView::usedListPage() const {
  return dynamic_cast<HomeLongRightUsedListView*>(page_);
}

void HomeLongProxyView::showPage() {
  auto& navigation = context_.home.longProxyViewModel.longLeftNavigationViewModel;
  const bool proxyList = navigation.showProxyList();
  const bool usedList = !proxyList && navigation.showUsedList();
  // Keeps the current page when it is already the right one. If the list flag falls before the
  // other rises, neither is set for a moment and the area stands empty until the second call.
  if ((proxyList && proxyListPage()) || (usedList && usedListPage())) return;
  // Has to run while the old page still exists, since the open lists are looked up through it.
  AnchoredDropDown::closeListsIn(page_);
  QWidget* next = nullptr;
  if (proxyList) {
    next = new HomeLongRightProxyListView(context_, area_);
  } else if (usedList) {
    next = new HomeLongRightUsedListView(context_, area_);
  }
  delete page_;
  page_ = next;
  if (page_) area_->layout()->addWidget(page_);
}

}  // namespace app
