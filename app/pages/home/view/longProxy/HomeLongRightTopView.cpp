/*
 * Builds the strip's two cards in the constructor and then keeps the balance card current from two
 * watched models. staticInfo feeds the number, while globalBalanceModel decides through
 * showTitle() whether the title is a plain caption or a link. The buttons read the controller's
 * state when they are clicked, so they act on the values of that moment and not on those from
 * construction.
 */
#include "pages/home/view/longProxy/HomeLongRightTopView.h"

#include <QHBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeStripCards.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeLongRightTopView::HomeLongRightTopView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("homeLongRightTop"));
  setStyleSheet(QStringLiteral("QWidget#homeLongRightTop { background: %1; }").arg(QLatin1String(HomeStyle::kBand)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kLeftMargin, kTopMargin, kGap, 0);
  row->setSpacing(kGap);
  row->addWidget(balanceCard(), 1);
  // The local IP card is built by a shared helper; only the two widgets that the accessors return
  // are kept from it.
  const homeStrip::LocalIpCard local = homeStrip::localIpCard(context_);
  localIp_ = local.ip;
  check_ = local.check;
  row->addWidget(local.card, 1);
  // The layout has no bottom margin, so the top margin and one card make up the whole height.
  setFixedHeight(kTopMargin + homeStrip::kCardHeight);

  // The watches follow the cards because their callbacks write to total_ and title_, which
  // balanceCard() creates. A total that is absent is shown as 0.
  HomeLongProxyViewModel& statics = context_.home.longProxyViewModel;
  watchWhileAlive<StaticInfoModel>(this, statics.staticInfo, [this](const StaticInfoModel& info) {
    total_->setText(QString::number(info.total_balance.value_or(0)));
  });
  watchWhileAlive<GlobalBalanceModel>(this, context_.home.globalBalanceModel,
                                      [this](const GlobalBalanceModel&) { showTitle(); });
}

QWidget* HomeLongRightTopView::balanceCard() {
  auto* card = homeStrip::card();
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(8);
  row->addWidget(imageLabel(QStringLiteral("images/StillHave_long.png")));
  // Created without text; showTitle() supplies the caption, the colour and the cursor.
  title_ = linkButton(QString(), false, HomeStyle::kGrey);
  row->addWidget(title_);
  row->addStretch();
  total_ = textLabel({}, 18, HomeStyle::kText, true);
  row->addWidget(total_);
  // Shown as it is in every language.
  row->addWidget(textLabel(QStringLiteral("IPs"), 11, HomeStyle::kText));
  HomePageController& home = context_.home;
  refresh_ = new HoverIconButton(QStringLiteral("images/ips_refresh_nor.png"), {16, 16}, home.isRechargeHover);
  row->addWidget(refresh_);
  row->addSpacing(6);
  details_ = linkButton(context_.tr("Details"), true, HomeStyle::kBlue);
  recharge_ = linkButton(context_.tr("Recharge"), true, HomeStyle::kBlue);
  row->addWidget(details_);
  row->addWidget(recharge_);

  connect(title_, &QPushButton::clicked, this, [&home] {
    // Read at the click, so the link follows whichever record is loaded then. Without an id the
    // title is only a caption and the click does nothing.
    const GlobalBalanceModel& record = home.globalBalanceModel();
    if (record.id) home.jumpBrowser(record.url);
  });
  connect(refresh_, &QPushButton::clicked, this, [&home] {
    home.longProxyViewModel.getStaticIpInfoRequest(home.searchViewModel.staticIpTypeIndex, true, {});
  });
  connect(details_, &QPushButton::clicked, this, [this, &home] {
    // Details need a signed-in user: otherwise the login page is shown and the flag below stays
    // untouched.
    if (!context_.login.isLogin()) {
      context_.alerts.showLoginPage();
      return;
    }
    home.longProxyViewModel.isShowStaticDetails.set(true);
    home.closeAllPopupView();
  });
  connect(recharge_, &QPushButton::clicked, this, [this, &home] {
    // pay_url is optional, so the missing case is passed on as an empty optional instead of being
    // dereferenced. The member is called static_ because static is a keyword.
    const auto& payUrl = context_.login.loginModel().pay_url;
    home.jumpBrowser(payUrl ? payUrl->static_ : std::nullopt);
  });
  return card;
}

// The notice's title replaces "Total IPs" while a record with an id is loaded.
void HomeLongRightTopView::showTitle() {
  const GlobalBalanceModel& record = context_.home.globalBalanceModel();
  // The id alone decides, by the same test as the click handler, so the hand cursor and blue text
  // appear just when a click can open something. A record with an id but no title gives an empty
  // title, not "Total IPs".
  const bool notice = record.id.has_value();
  title_->setText(notice ? QString::fromStdString(record.title.value_or("")) : context_.tr("Total IPs"));
  title_->setCursor(notice ? Qt::PointingHandCursor : Qt::ArrowCursor);
  title_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: 11pt; "
                                       "padding: 0; text-align: left; }")
                            .arg(QLatin1String(notice ? HomeStyle::kBlue : HomeStyle::kGrey)));
}

}  // namespace app
