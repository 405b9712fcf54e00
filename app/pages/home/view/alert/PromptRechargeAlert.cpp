/*
 * Shows a used-up balance with a single button whose label, message and action all follow from one
 * flag. The constructor turns isChild into a bool once, and the click handler keeps its own copy
 * of that bool and of the payment address.
 */
#include "pages/home/view/alert/PromptRechargeAlert.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

PromptRechargeAlert::PromptRechargeAlert(const HomeViewContext& context, std::string payUrl, std::int64_t isChild,
                                         QWidget* parent)
    : QFrame(parent), context_(context) {
  // Just the value 1 marks a sub-account; 0, 2 or -1 get the main account's text and the jump.
  const bool child = isChild == 1;
  styleAlertCard(this, kWidth);
  close_ = iconButton(QStringLiteral("images/isp/alert_close_15.png"), {15, 15}, this);
  button_ = primaryButton(context.tr(child ? "Confirm" : "Recharge"));
  button_->setFixedSize(160, 40);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 36, 32, 28);
  layout->setSpacing(18);
  layout->addWidget(imageLabel(QStringLiteral("images/isp/alert_tip_icon.png")), 0, Qt::AlignHCenter);
  auto* message = textLabel(context.tr(child ? "帳號餘額不足，請聯絡主帳號重新分配" : "帳戶餘額不足，請點選下方按鈕到官網儲值。"),
                            12, HomeStyle::kText);
  message->setWordWrap(true);
  message->setAlignment(Qt::AlignCenter);
  layout->addWidget(message);
  layout->addWidget(button_, 0, Qt::AlignHCenter);
  fitHeightToWidth(this);
  // Placed by hand, outside the layout: at 15 wide, x is 440 - 15 - 16 = 409.
  close_->move(kWidth - close_->width() - 16, 16);
  close_->raise();

  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  // Both kinds of account close the dialog; for a sub-account the click ends there.
  connect(button_, &QPushButton::clicked, this, [this, child, payUrl = std::move(payUrl)] {
    auto& home = context_.home;
    context_.host.close(this);
    if (!child) home.jumpBrowser(payUrl);
  });
}

}  // namespace app
