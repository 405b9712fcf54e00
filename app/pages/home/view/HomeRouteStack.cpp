/*
 * Keeps the home page at index 0 and puts the API page over it on demand. The pointer api_ tells
 * which route is active: pushing does nothing while it is set, popping does nothing while it is
 * null, and rebuilding leaves a shown API page in front.
 */
#include "pages/home/view/HomeRouteStack.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

#include "common/WindowUtil.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/DropDownCloser.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"

namespace app {

HomeRouteStack::HomeRouteStack(const HomeViewContext& context, HomePageParts parts, QWidget* parent)
    : QStackedWidget(parent), context_(context), parts_(std::move(parts)) {
  new DropDownCloser(*this, context_.host, context_.home);
  rebuild();
}

void HomeRouteStack::rebuild() {
  if (home_) {
    removeWidget(home_);
    // Taking a page out of the stack does not delete it. The deletion waits for the event loop, as
    // the call may come from a widget inside that page.
    home_->deleteLater();
  }
  home_ = new HomePage(context_, parts_);
  insertWidget(0, home_);
  if (!api_) setCurrentWidget(home_);
}

void HomeRouteStack::pushApiPage() {
  if (api_) return;
  // The API page shows lists that share their open flags with the home page's.
  AnchoredDropDown::closeListsIn(home_);
  api_ = parts_.apiPage(context_, [this] { popApiPage(); }, this);
  addWidget(api_);
  // Made transparent before it becomes current, so the page does not flash at full strength.
  fadeIn(api_);
  setCurrentWidget(api_);
  WindowUtil::setWindowButtonsVisible(*window(), false);
}

void HomeRouteStack::fadeIn(QWidget* page) {
  auto* opacity = new QGraphicsOpacityEffect(page);
  opacity->setOpacity(0.0);
  page->setGraphicsEffect(opacity);
  auto* fade = new QPropertyAnimation(opacity, "opacity", page);
  fade->setDuration(kPageFadeMs);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  // The page draws straight to the window again once it is fully shown.
  connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomeRouteStack::popApiPage() {
  if (!api_) return;
  AnchoredDropDown::closeListsIn(api_);
  setCurrentWidget(home_);
  removeWidget(api_);
  api_->deleteLater();
  // Cleared at once, because the QPointer would stay set until the deferred deletion and block the
  // next push.
  api_ = nullptr;
  WindowUtil::setWindowButtonsVisible(*window(), true);
  context_.home.reloadLineListIfFilterChanged();
}

}  // namespace app
