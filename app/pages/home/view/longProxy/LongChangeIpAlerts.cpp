/*
 * Carries a chosen candidate through two confirmations to the change request. Both dialogs share
 * the card built by LongChangeIpAlert and differ in their texts and in confirmed(), which the
 * confirm button calls. The first closes itself and passes its choice on to the second. The second
 * sends the request and stays open until an answer arrives, then closes along with the candidate
 * list. Only a successful answer goes on to free the old port and reload the used list.
 */
#include "pages/home/view/longProxy/LongChangeIpAlerts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {

// A port bound anew since the candidate was chosen relays someone else's choice: it stays.
bool relaysOldIp(HomePageController& home, const LongChangeIpChoice& choice) {
  if (choice.port.empty()) return false;
  const auto entry = home.portForwards().entry(choice.port);
  // The entry may be gone or have no bound IP by now, and both count as not relaying. If the port
  // was chosen while bound to A and is now bound to B, the comparison with A fails and the port is
  // left running.
  return entry && entry->bindIP && *entry->bindIP == choice.currentIp;
}

}  // namespace

// The choice is copied, so a later reload of the candidate list does not alter what the dialog
// shows or sends.
LongChangeIpAlert::LongChangeIpAlert(const HomeViewContext& context, const LongChangeIpChoice& choice,
                                     const char* titleKey, const char* textKey, bool newIp, QWidget* parent)
    : QFrame(parent), context_(context), choice_(choice) {
  styleAlertCard(this, kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(14);
  layout->addWidget(textLabel(context_.tr(titleKey), 15, HomeStyle::kText, true, this), 0, Qt::AlignHCenter);
  auto* text = textLabel(context_.tr(textKey), 11, HomeStyle::kText, false, this);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignHCenter);
  layout->addWidget(text);
  if (newIp) {
    layout->addWidget(textLabel(QString::fromStdString(choice_.maskedIp), 20, HomeStyle::kBlue, true, this), 0,
                      Qt::AlignHCenter);
  }
  layout->addSpacing(6);
  cancel_ = secondaryButton(context_.tr("Cancel"), kButtonSize);
  confirm_ = primaryButton(context_.tr("Confirm"), this);
  confirm_->setFixedHeight(kButtonSize.height());
  fitToText(confirm_, kButtonSize.width());
  for (QPushButton* button : {cancel_, confirm_}) button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton { font-size: 11pt; }"));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  buttons->addStretch();
  buttons->addWidget(cancel_);
  buttons->addWidget(confirm_);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Comes after the last row is added, since the height of the wrapped text depends on the fixed
  // width and the language.
  fitHeightToWidth(this);
  close_ = iconButton(QStringLiteral("images/isp/alert_close.png"), {16, 16}, this);
  // The icon lies outside the layout, so it is placed by hand 16 from the top and right edges: at
  // 16 wide, x is 392 - 16 - 16 = 360. Raising it keeps it above the widgets of the layout.
  close_->move(kWidth - close_->width() - 16, 16);
  close_->raise();

  for (QPushButton* button : {cancel_, close_}) {
    connect(button, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  }
  // The virtual call happens at the click, when the derived dialog is complete. Calling
  // confirmed() directly in this constructor would not reach the override.
  connect(confirm_, &QPushButton::clicked, this, [this] { confirmed(); });
}

LongChangeIpPreTipAlert::LongChangeIpPreTipAlert(const HomeViewContext& context, const LongChangeIpChoice& choice,
                                                 QWidget* parent)
    : LongChangeIpAlert(context, choice, "Tips",
                        "提取IP後，您將有一次更改IP的機會，並且必須在10分鐘內完成操作。您要替換它嗎？", false, parent) {}

void LongChangeIpPreTipAlert::confirmed() {
  AlertViewModel& alerts = context_.alerts;
  // Copied before the close, after which the members of this dialog may no longer exist.
  const LongChangeIpChoice choice = choice_;
  context_.host.close(this);
  alerts.showLongChangeIpTipAlert(choice);
}

LongChangeIpTipAlert::LongChangeIpTipAlert(const HomeViewContext& context, const LongChangeIpChoice& choice,
                                           QWidget* parent)
    : LongChangeIpAlert(context, choice, "Change IP", "Your static residential IP will be changed to", true, parent) {}

// Both dialogs close by name once the service answered: whatever the answer opened over them
// (a sign-in or an account dialog) stays.
void LongChangeIpTipAlert::confirmed() {
  // The user can cancel while the request is under way. The QPointer then turns null, and the
  // callbacks work on copies of the context and choice instead of this dialog's members.
  QPointer<LongChangeIpTipAlert> self(this);
  HomeViewContext context = context_;
  const auto closeBoth = [self, context] {
    if (self) context.host.close(self);
    // Runs even when this dialog is already gone, so the candidate list does not stay open after
    // the answer.
    context.alerts.closeChangeStaticIPAlert();
  };
  // The error code and text are not used here: a refusal closes the dialogs and leaves the port
  // and the used list as they were.
  auto failed = [closeBoth](int, const std::string&) { closeBoth(); };
  auto changed = [context, closeBoth, choice = choice_](const boost::json::value&) {
    closeBoth();
    // Tested when the answer arrives rather than at the click, because the port may have been
    // bound anew in between.
    if (relaysOldIp(context.home, choice)) context.home.freePort(choice.port);
    context.home.longProxyViewModel.getStaticUsedListRequest();
  };
  context_.home.longProxyViewModel.staticChangeRequest(choice_.usedId, choice_.sn, choice_.type, failed, changed);
}

}  // namespace app
