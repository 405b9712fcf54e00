/*
 * Lays out the static IP page once, in the constructor, and wires its controls to the home
 * controller; the page keeps no list data of its own. The list hands each row's menu request to a
 * callback that builds the context menu from that row's line. bottomBar() runs inside the
 * constructor and fills the button pointers, so the accessors return real buttons as soon as the
 * page exists.
 */
#include "pages/home/view/longProxy/HomeLongRightProxyListView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeProxyListActions.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/longProxy/HomeLongListView.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {
constexpr int kTutorialInset = 20;
constexpr int kCountryCodeInset = 28;
}  // namespace

HomeLongRightProxyListView::HomeLongRightProxyListView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("homeLongProxyList"));
  // The selector names the object, so the band colour stays on this widget and does not spread to
  // its children.
  setStyleSheet(QStringLiteral("QWidget#homeLongProxyList { background: %1; }").arg(QLatin1String(HomeStyle::kBand)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  list_ = new HomeLongListView(context_, this);
  // The items callback copies the line, because the reference received here need not outlive this
  // call. The "static:" prefix keeps the key of a row apart from the "used:" keys of the used
  // list.
  list_->setRowMenu([this](int, const LineModel& line, QPoint at, QRect row) {
    HomePageController& home = context_.home;
    RowContextMenu::toggle(
        home, context_.tr, {"static:" + line.ip, row},
        [&home, line] { return home.menuViewModel.getStaticItems(1, line, std::nullopt); }, at, this);
  });
  column->addWidget(list_, 1);
  column->addSpacing(kBarGap);
  column->addWidget(bottomBar());
  column->addSpacing(kBarGap);
}

QWidget* HomeLongRightProxyListView::bottomBar() {
  auto* row = new QWidget(this);
  row->setFixedHeight(kBarHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kTutorialInset, 0, kCountryCodeInset, 0);
  layout->setSpacing(16);
  tutorial_ = linkButton(context_.tr("Tutorial"), true, HomeStyle::kBlue, row);
  HomePageController& home = context_.home;
  // The static list asks for a sign-in itself.
  const HomeProxyListActions actions =
      HomeProxyListActions::build(context_, row, true, [&home] { home.longProxyViewModel.getStaticListRequest(); });
  portForwardList_ = actions.portForwardList;
  fingerprint_ = actions.fingerprint;
  refresh_ = actions.refresh;
  countryCode_ = linkButton(context_.tr("Country Code"), true, HomeStyle::kBlue, row);

  // The middle buttons stand centred in the bar whatever the links beside them measure.
  layout->addWidget(tutorial_);
  layout->addStretch(1);
  layout->addLayout(actions.buttons);
  layout->addStretch(1);
  layout->addWidget(countryCode_);

  // The lambdas below copy the addresses out of this local, so they stay valid after the method
  // returns and remain those read when the page was built.
  const ServicePages pages = home.servicePages();
  connect(tutorial_, &QPushButton::clicked, this,
          [&home, address = pages.staticTutorial] { home.jumpBrowser(address); });
  connect(countryCode_, &QPushButton::clicked, this,
          [&home, address = pages.countryCode] { home.jumpBrowser(address); });
  return row;
}

}  // namespace app
