/*
 * Builds a panel that stacks a proxy list over a fixed-height row of links and buttons, and wires
 * both to the shared home controller. The constructor creates the list, gives it its row-menu
 * handler and then calls actions(), which fills the button pointers the getters return. Clicks go
 * on to the controller or the alerts; the panel itself keeps no list data.
 */
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeRightTopView.h"
#include "pages/home/view/HomeProxyListActions.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeRightProxyListView::HomeRightProxyListView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  list_ = new HomeListView(context_.home, context_.tr, context_.toaster, new HomeRightTopView(context_), this);
  // The key joins "line:" to the line's sn, apart from the "favorite:" keys of the favourites
  // panel. The item builder holds its own copy of the line, so it does not depend on the reference
  // passed in here.
  list_->setRowMenu([this](int, const LineModel& line, QPoint at, QRect row) {
    HomePageController& home = context_.home;
    RowContextMenu::toggle(
        home, context_.tr, {"line:" + line.sn, row},
        [&home, line] { return home.menuViewModel.getItems(std::nullopt, line, std::nullopt); }, at, this);
  });
  // Only the list stretches: the gaps and the row below take 18 + 34 + 18 = 70, so a panel 600
  // high leaves it 530.
  column->addWidget(list_, 1);
  column->addSpacing(kActionGap);
  column->addWidget(actions());
  column->addSpacing(kActionGap);
}

QWidget* HomeRightProxyListView::actions() {
  auto* row = new QWidget(this);
  row->setFixedHeight(kActionHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(20, 0, 20, 0);
  layout->setSpacing(16);
  testRecords_ = linkButton(context_.tr("Test Records"), true, HomeStyle::kBlue, row);
  tutorial_ = linkButton(context_.tr("Tutorial"), true, HomeStyle::kBlue, row);
  HomePageController& home = context_.home;
  // The builder makes the three middle buttons and their layout; they show in place only once that
  // layout is added below.
  const HomeProxyListActions actions =
      HomeProxyListActions::build(context_, row, false, [&home] { home.getLineListRequest(); });
  portForwardList_ = actions.portForwardList;
  fingerprint_ = actions.fingerprint;
  refresh_ = actions.refresh;
  countryCode_ = linkButton(context_.tr("Country Code"), true, HomeStyle::kBlue, row);

  // The middle buttons stand centred in the row whatever the links beside them measure.
  layout->addWidget(testRecords_);
  layout->addWidget(tutorial_);
  layout->addStretch(1);
  layout->addLayout(actions.buttons);
  layout->addStretch(1);
  layout->addWidget(countryCode_);

  connect(testRecords_, &QPushButton::clicked, this, [this] { openTestRecords(); });
  // Both links copy their address now, so a later change to the service pages does not reach a row
  // already built.
  const ServicePages pages = home.servicePages();
  connect(tutorial_, &QPushButton::clicked, this, [&home, address = pages.tutorial] { home.jumpBrowser(address); });
  connect(countryCode_, &QPushButton::clicked, this,
          [&home, address = pages.countryCode] { home.jumpBrowser(address); });
  return row;
}

// While a run is under way its dialog opens again as it stands; arming it anew would start
// a second run over the same lines and charge them again.
void HomeRightProxyListView::openTestRecords() {
  // Only phase 1 counts as under way; any other value, such as 0 or 2, takes the second branch.
  if (context_.home.detectPhase == 1) {
    context_.alerts.showIPExtractionDetection();
  } else {
    context_.alerts.showIPExtractionDetectionFinish();
  }
}

}  // namespace app
