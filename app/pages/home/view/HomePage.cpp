/*
 * Assembles the home window's page: a top bar, a divider, one mode panel below, and layers
 * floating over them. HomePageParts supplies a builder for each replaceable piece, so the page
 * knows panels and layers only as plain widgets. Observables of the home controller drive it:
 * homeType swaps the mode panel, and a flag per layer drives a HomeLayerSlot, which builds and
 * places the content. The page itself keeps the stacking order, repositions layers on resize, and
 * passes presses and window activation on to the controller.
 */
#include "pages/home/view/HomePage.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <utility>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeLayerSlot.h"
#include "pages/home/view/HomeMainlandTip.h"
#include "pages/home/view/HomeTopBar.h"
#include "pages/home/view/HomeUpdateView.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/HomePersonalCenterView.h"
#include "pages/home/view/ImportantNoticeView.h"
#include "pages/home/view/api/IspApiPage.h"
#include "pages/home/view/guide/WindowGuide.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomePortForwardListView.h"
#include "pages/home/view/longProxy/HomeLongProxyView.h"
#include "pages/home/view/longProxy/HomeStaticIPDetailsView.h"
#include "pages/home/view/settings/HomeDetectionSettingRightView.h"
#include "pages/home/view/settings/HomeSettingRightView.h"
#include "pages/home/view/settings/HomeSettingsView.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomePageParts HomePageParts::standard() {
  HomePageParts parts;
  parts.ispProxy = [](const HomeViewContext& context, QWidget* parent) -> QWidget* {
    return new HomeIspProxyView(context, parent);
  };
  parts.longProxy = [](const HomeViewContext& context, QWidget* parent) -> QWidget* {
    return new HomeLongProxyView(context, parent);
  };
  parts.settings = [](const HomeViewContext& context, QWidget* parent) -> QWidget* {
    // The settings view receives builders for its two right-hand panels instead of finished
    // widgets, so it decides when to create them.
    return new HomeSettingsView(
        context, [](const HomeViewContext& c) -> QWidget* { return new HomeSettingRightView(c); },
        [](const HomeViewContext& c) -> QWidget* { return new HomeDetectionSettingRightView(c); }, parent);
  };
  parts.portForwardList = [](const HomeViewContext& context, QWidget* parent) -> QWidget* {
    return new HomePortForwardListView(context, parent);
  };
  parts.staticDetails = [](const HomeViewContext& context, QWidget* parent) -> QWidget* {
    return new HomeStaticIPDetailsView(context, parent);
  };
  parts.personalCenter = [](const HomeViewContext& context, QWidget* parent) {
    return new HomePersonalCenterView(context, parent);
  };
  parts.update = [](const HomeViewContext& context, QWidget* parent) { return new HomeUpdateView(context, parent); };
  parts.importantNotice = [](const HomeViewContext& context, QWidget* parent) {
    return new ImportantNoticeView(context, parent);
  };
  // The bubble stands over the row menu, a window of its own: the menu shows it as a
  // tool-tip window, not as a layer of the page.
  parts.directConnectionGuide = nullptr;
  parts.portForwardGuide = [](const HomeViewContext& context, QWidget* parent) -> QWidget* {
    return new GuidePortForwardTip(context, parent);
  };
  parts.testRecordGuide = [](const HomeViewContext& context, QWidget* parent) -> QWidget* {
    return new GuideTestRecordTip(context, parent);
  };
  parts.apiPage = [](const HomeViewContext& context, std::function<void()> back, QWidget* parent) -> QWidget* {
    return new IspApiPage(context, std::move(back), parent);
  };
  return parts;
}

HomePage::HomePage(const HomeViewContext& context, const HomePageParts& parts, QWidget* parent)
    : QWidget(parent), context_(context), parts_(parts), topBar_(new HomeTopBar(context)), modeArea_(new QWidget) {
  // The top bar and mode area were created without a parent; adding them to this layout makes them
  // children of the page.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(topBar_);
  auto* divider = new QWidget;
  divider->setFixedHeight(kDividerHeight);
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(HomeStyle::kBorder)));
  column->addWidget(divider);
  column->addWidget(modeArea_, 1);
  // Must exist before homeType is watched, because showMode reaches the panel's place through
  // modeArea_->layout().
  auto* modeLayout = new QVBoxLayout(modeArea_);
  modeLayout->setContentsMargins(0, 0, 0, 0);

  // Over the top bar at its top edge.
  mainlandTip_ = new HomeMainlandTip(context, topBar_);
  watchWhileAlive<bool>(this, context.home.showMainlandTip, [this](bool on) { mainlandTip_->setVisible(on); });
  watchWhileAlive<int>(this, context.home.homeType, [this](int homeType) { showMode(homeType); });
  addLayers();
}

void HomePage::showMode(int homeType) {
  // 2 selects the long proxy and 3 the settings; any other value, such as 1 or one not known here,
  // falls back to the ISP proxy panel.
  const HomePageParts::Build* build = homeType == 2 ? &parts_.longProxy : homeType == 3 ? &parts_.settings : &parts_.ispProxy;
  // Only the selected mode's panel exists; what it must keep lives in the controllers.
  if (modePanel_) {
    // Open drop-down lists are closed while their panel still exists. The panel is then hidden and
    // taken out of the layout by hand, because deleteLater keeps it alive until the event loop
    // runs and it would otherwise share the area with its successor. Deferred deletion also lets a
    // control inside the panel trigger the switch.
    AnchoredDropDown::closeListsIn(modePanel_);
    modePanel_->hide();
    modeArea_->layout()->removeWidget(modePanel_);
    modePanel_->deleteLater();
  }
  modePanel_ = (*build)(context_, modeArea_);
  modeArea_->layout()->addWidget(modePanel_);
}

// Creates one slot per layer. The table's own order does not matter: a slot is stored under its
// Layer value, and that index also decides the stacking. A new Layer value needs a row here, since
// layer() and resizeEvent() use the slots without a null check.
void HomePage::addLayers() {
  auto& home = context_.home;
  struct Definition {
    Layer layer;
    Observable<bool>* shown;
    const HomePageParts::Build& build;
    HomeLayerSlot::Place place;
  };
  using Slot = HomeLayerSlot;
  const Definition definitions[] = {
      {Layer::portForwardList, &home.showPortForwardList, parts_.portForwardList, Slot::fill()},
      {Layer::staticDetails, &home.longProxyViewModel.isShowStaticDetails, parts_.staticDetails, Slot::fill()},
      {Layer::personalCenter, &home.showPersonalCenter, parts_.personalCenter, Slot::fromTopRight(40, 60)},
      {Layer::update, &home.showUpdate, parts_.update, Slot::fill()},
      {Layer::importantNotice, &home.showImportantNotice, parts_.importantNotice,
       Slot::fromTopRight(ImportantNoticeView::kTop, ImportantNoticeView::kRight)},
      {Layer::directConnectionGuide, &home.isDirectConnectionGuideShown, parts_.directConnectionGuide,
       [&home](QSize, QWidget* content) {
         // The position is read from the controller each time the slot is placed, so it follows
         // later moves; fractions are cut off, 120.7 becoming 120.
         return QRect(QPoint(static_cast<int>(home.directConnectionGuideX()), static_cast<int>(home.directConnectionGuideY())),
                      content->size());
       }},
      {Layer::portForwardGuide, &home.showPortForwardGuide, parts_.portForwardGuide, Slot::fill()},
      {Layer::testRecordGuide, &home.showTestRecordGuide, parts_.testRecordGuide, Slot::fill()},
  };
  for (const auto& each : definitions) {
    // Copied so that the factory owns its builder and does not depend on the table, which is gone
    // when this function returns.
    const auto build = each.build;
    auto factory = [this, build](QWidget* page) { return build(context_, page); };
    layers_[static_cast<std::size_t>(each.layer)] =
        new HomeLayerSlot(this, build ? each.shown : nullptr, factory, each.place, [this] { restackLayers(); });
  }
}

// Raising the contents in index order leaves the highest Layer value on top, whichever was opened
// last. Entries not yet filled by addLayers and layers without content are skipped.
void HomePage::restackLayers() {
  for (auto* slot : layers_) {
    if (slot && slot->content()) slot->content()->raise();
  }
}

// Null while the layer has no content; callers must check before using it.
QWidget* HomePage::layer(Layer which) const { return layers_[static_cast<std::size_t>(which)]->content(); }

bool HomePage::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) {
    leftForAnotherWindow_ = true;
  } else if (event->type() == QEvent::WindowActivate && std::exchange(leftForAnotherWindow_, false)) {
    context_.home.refreshBalances();
  }
  return QWidget::event(event);
}

void HomePage::mousePressEvent(QMouseEvent* event) {
  // Only presses that no child accepted arrive here, so a click on empty page area closes the
  // pop-ups.
  event->accept();
  context_.home.closeAllPopupView();
}

void HomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Layers lie outside the page's layout, so nothing else would move or stretch them to the new
  // size.
  for (auto* slot : layers_) slot->place();
}

}  // namespace app
