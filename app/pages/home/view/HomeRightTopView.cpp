/*
 * Lays out two equal cards and fills the balance card from two watched values: the number of IPs
 * from the home controller, and the returned IPs from the login model. The watches come after the
 * cards, since their callbacks write to labels that balanceCard creates. The links read their
 * addresses from the login model at the click.
 */
#include "pages/home/view/HomeRightTopView.h"

#include <QHBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeStripCards.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeRightTopView::HomeRightTopView(const HomeViewContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  // A QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("homeRightTop"));
  setStyleSheet(QStringLiteral("QWidget#homeRightTop { background: %1; }").arg(QLatin1String(HomeStyle::kBand)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, kTopMargin, 20, 0);
  row->setSpacing(kGap);
  row->addWidget(balanceCard(), 1);
  row->addWidget(localIpCard(), 1);
  // The row has no bottom margin, so the top margin and one card make up the whole height.
  setFixedHeight(kTopMargin + homeStrip::kCardHeight);

  auto& home = context.home;
  watchWhileAlive<int>(this, home.ipsNumber, [this](int number) { ipsNumber_->setText(QString::number(number)); });
  watchWhileAlive<LoginModel>(this, context.login.loginModel, [this](const LoginModel&) { showAccount(); });
}

QWidget* HomeRightTopView::balanceCard() {
  auto* card = homeStrip::card();
  auto* row = homeStrip::cardRow(card, QStringLiteral("images/still_have.png"), context_.tr("Still Have "));
  ipsNumber_ = textLabel({}, 18, HomeStyle::kText, true);
  returnRecord_ = iconButton(QStringLiteral("images/ic_back_ip.png"), {16, 16});
  returnRecord_->setToolTip(context_.tr("Click to view the unavailable balance return record."));
  returnIp_ = textLabel({}, 11, HomeStyle::kRed, true);
  // The hover flag lives in the home controller, not in the button.
  refresh_ = new HoverIconButton(QStringLiteral("images/ips_refresh_nor.png"), {16, 16}, context_.home.isIpsRefreshHover);
  recharge_ = linkButton(context_.tr("Recharge"), true, HomeStyle::kBlue);
  row->addWidget(ipsNumber_);
  row->addWidget(textLabel(context_.tr("IPs"), 11, HomeStyle::kText));
  row->addWidget(returnRecord_);
  row->addWidget(returnIp_);
  row->addWidget(refresh_);
  row->addSpacing(6);
  row->addWidget(recharge_);

  connect(returnRecord_, &QPushButton::clicked, this, [this] {
    const auto& info = context_.login.loginModel().info;
    // Without an account record jumpBrowser is handed an empty address.
    context_.home.jumpBrowser(info ? info->return_ip_detail : std::string());
  });
  connect(refresh_, &QPushButton::clicked, this, [this] { context_.home.getIpsNumber(true); });
  connect(recharge_, &QPushButton::clicked, this, [this] {
    const auto& payUrl = context_.login.loginModel().pay_url;
    // The payment addresses are optional too, so they are tested before the member is read.
    context_.home.jumpBrowser(payUrl ? payUrl->isp : std::string());
  });
  return card;
}

QWidget* HomeRightTopView::localIpCard() {
  const homeStrip::LocalIpCard parts = homeStrip::localIpCard(context_);
  localIp_ = parts.ip;
  check_ = parts.check;
  return parts.card;
}

// Shows "+5" for five returned IPs. A missing record counts as 0, and the label is hidden for 0 or
// less.
void HomeRightTopView::showAccount() {
  const auto& info = context_.login.loginModel().info;
  const std::int64_t returned = info ? info->return_ip : 0;
  returnIp_->setText(QStringLiteral("+") + QString::number(returned));
  returnIp_->setVisible(returned > 0);
}

}  // namespace app
