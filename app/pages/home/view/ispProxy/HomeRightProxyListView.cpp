#include "pages/home/view/ispProxy/HomeRightProxyListView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeRightTopView.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/RowContextMenu.h"
#include "pages/home/view/ispProxy/HomeListView.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {
constexpr int kButtonGap = 20;
constexpr QSize kButtonSize{150, 34};
constexpr int kFingerprintMinWidth = 200;
}  // namespace

HomeRightProxyListView::HomeRightProxyListView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  list_ = new HomeListView(context_.home, context_.tr, context_.toaster, new HomeRightTopView(context_), this);
  list_->setRowMenu([this](int, const LineModel& line, QPoint at) {
    HomePageController& home = context_.home;
    RowContextMenu::open(home, context_.tr, home.menuViewModel.getItems(std::nullopt, line, std::nullopt), at, this);
  });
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
  portForwardList_ = secondaryButton(context_.tr("Port Forward List"), kButtonSize);
  fingerprint_ = secondaryButton(context_.tr("Set up fingerprint browser"), kButtonSize);
  fingerprint_->setMinimumWidth(kFingerprintMinWidth);
  fingerprint_->setMaximumWidth(QWIDGETSIZE_MAX);
  fingerprint_->setStyleSheet(fingerprint_->styleSheet() + QStringLiteral("QPushButton { padding: 0 14px; }"));
  refresh_ = secondaryButton(context_.tr("Refresh"), kButtonSize);
  countryCode_ = linkButton(context_.tr("Country Code"), true, HomeStyle::kBlue, row);
  for (QPushButton* button : {portForwardList_, fingerprint_, refresh_}) {
    button->setParent(row);
    button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton { font-size: 10pt; }"));
  }

  // The middle buttons stand centred in the row whatever the links beside them measure.
  layout->addWidget(testRecords_);
  layout->addWidget(tutorial_);
  layout->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->setSpacing(kButtonGap);
  middle->addWidget(portForwardList_);
  middle->addWidget(fingerprint_);
  middle->addWidget(refresh_);
  layout->addLayout(middle);
  layout->addStretch(1);
  layout->addWidget(countryCode_);

  HomePageController& home = context_.home;
  connect(portForwardList_, &QPushButton::clicked, this, [this, &home] {
    if (!signedInOrLogin()) return;
    home.showPortForwardList.set(true);
    home.closeAllPopupView();
  });
  connect(fingerprint_, &QPushButton::clicked, this, [this, &home] {
    if (!signedInOrLogin()) return;
    home.closeAllPopupView();
  });
  connect(refresh_, &QPushButton::clicked, this, [&home] { home.getLineListRequest(); });
  connect(testRecords_, &QPushButton::clicked, this, [this] { openTestRecords(); });
  const ServicePages pages = home.servicePages();
  connect(tutorial_, &QPushButton::clicked, this, [&home, address = pages.tutorial] { home.jumpBrowser(address); });
  connect(countryCode_, &QPushButton::clicked, this,
          [&home, address = pages.countryCode] { home.jumpBrowser(address); });
  return row;
}

bool HomeRightProxyListView::signedInOrLogin() {
  if (context_.login.isLogin()) return true;
  context_.alerts.showLoginPage();
  return false;
}

// While a run is under way its dialog opens again as it stands; arming it anew would start
// a second run over the same lines and charge them again.
void HomeRightProxyListView::openTestRecords() {
  if (context_.home.detectPhase == 1) {
    context_.alerts.showIPExtractionDetection();
  } else {
    context_.alerts.showIPExtractionDetectionFinish();
  }
}

}  // namespace app
