/*
 * Builds a warning card that compares an IP balance with a port count and offers two ways on. The
 * constructor creates the buttons, stacks the text lines and wires the clicks. The card compares
 * nothing itself, so the caller decides when it is needed. Recharge and Extract both close the
 * card through the dialog host first and then start their follow-up action.
 */
#include "pages/home/view/alert/OpenAllPortIpInsufficientAlert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {
namespace {

// A text followed by a number in the highlight colour.
QLabel* withNumber(const QString& text, long long number, bool bullet) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  // The texts are escaped because the label reads them as HTML. All five values go into one arg
  // call, so a "%1" inside a translated text is not taken for a placeholder.
  label->setText(QStringLiteral("<span style=\"color:%1; font-size:11pt;\">%2%3</span>"
                                "<span style=\"color:%4; font-size:11pt; font-weight:600;\">%5</span>")
                     .arg(QLatin1String(HomeStyle::kText), bullet ? QStringLiteral("&bull; ") : QString(),
                          text.toHtmlEscaped(), QLatin1String(HomeStyle::kBlue), QString::number(number)));
  return label;
}

}  // namespace

OpenAllPortIpInsufficientAlert::OpenAllPortIpInsufficientAlert(const HomeViewContext& context,
                                                               std::function<void()> extract, long long ipBalance,
                                                               long long portCount, QWidget* parent)
    : QFrame(parent), context_(context) {
  styleAlertCard(this, kWidth);
  close_ = iconButton(QStringLiteral("images/isp/alert_close.png"), {16, 16}, this);
  recharge_ = secondaryButton(context.tr("Recharge"), {150, 40});
  extract_ = primaryButton(context.tr("Extract"));
  extract_->setFixedSize(150, 40);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 28, 32, 28);
  layout->setSpacing(12);
  layout->addWidget(textLabel(context.tr("Tips"), 15, HomeStyle::kText, true), 0, Qt::AlignHCenter);
  layout->addSpacing(6);
  layout->addWidget(withNumber(context.tr("IP Available Balance: "), ipBalance, true));
  layout->addWidget(withNumber(context.tr("Number of Ports: "), portCount, true));
  // The balance doubles as the maximum: with a balance of 3 and 10 ports the lines show 3, 10 and
  // 3.
  layout->addWidget(withNumber(
      context.tr("According to the current balance, the maximum number of IPs that can be extracted is: "), ipBalance,
      false));
  layout->addSpacing(10);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(20);
  buttons->addStretch();
  buttons->addWidget(recharge_);
  buttons->addWidget(extract_);
  buttons->addStretch();
  layout->addLayout(buttons);
  fitHeightToWidth(this);
  // The icon is in no layout, so it is placed by hand: at 16 wide, x is 440 - 16 - 16 = 408. It
  // was created before the other widgets and would lie beneath them without raise().
  close_->move(kWidth - close_->width() - 16, 16);
  close_->raise();

  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  connect(recharge_, &QPushButton::clicked, this, [this] {
    // What the jump needs is fetched before the close, so the last line does not go through
    // context_. Without a pay_url, jumpBrowser still runs, with an empty string.
    const auto& model = context_.login.loginModel();
    const std::string isp = model.pay_url ? model.pay_url->isp : std::string();
    auto& home = context_.home;
    context_.host.close(this);
    home.jumpBrowser(isp);
  });
  connect(extract_, &QPushButton::clicked, this, [this, extract = std::move(extract)] {
    context_.host.close(this);
    // Calling an empty std::function throws, so a caller may leave the action out.
    if (extract) extract();
  });
}

}  // namespace app
