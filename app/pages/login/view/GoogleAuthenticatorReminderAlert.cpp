/*
 * Builds the reminder box: a picture header with an icon and a close button laid over it, then the
 * text and two choices. Each of the three buttons ends up in closeAlert(), which has the dialog
 * host close the box; the two choices also run the callback given by the caller, and the close
 * button runs none.
 */
#include "pages/login/view/GoogleAuthenticatorReminderAlert.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

GoogleAuthenticatorReminderAlert::GoogleAuthenticatorReminderAlert(const SignInContext& context,
                                                                   std::function<void()> neverRemind,
                                                                   std::function<void()> setUp, QWidget* parent)
    : QFrame(parent),
      context_(context),
      close_(iconButton(QStringLiteral("images/googleAuthenticator/googleAuthenticator_close.png"), {24, 24})),
      dontRemind_(linkButton(context.tr("Don't remind again"), true, SignInStyle::kGrey)),
      setUp_(primaryButton(context.tr("Set up verification"))) {
  setObjectName(QStringLiteral("reminderAlert"));
  setFixedWidth(kWidth);
  setStyleSheet(QStringLiteral("QFrame#reminderAlert { background: white; border-radius: 10px; }"));

  auto* header = imageLabel(QStringLiteral("images/googleAuthenticator/googleAuthenticatorReminder_top_bg.png"), this);
  auto* icon = imageLabel(QStringLiteral("images/googleAuthenticator/googleAuthenticatorReminder_icon.png"), header);
  // The icon is a child of the header and outside the layout, so it is centred by hand: an icon of
  // 100 on a header of 460 would start at (460 - 100) / 2 = 180.
  icon->move((header->width() - icon->width()) / 2, 24);
  // The button moves into the header so that the next line places it in the header's coordinates,
  // its right edge 12 from the header's.
  close_->setParent(header);
  close_->move(header->width() - close_->width() - 12, 12);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 24);
  layout->setSpacing(12);
  layout->addWidget(header);
  auto* title = textLabel(context.tr("Safety Reminder"), 16, SignInStyle::kText, true);
  layout->addWidget(title, 0, Qt::AlignHCenter);
  auto* text = textLabel(context.tr("For the security of your account, it is recommended that you go to the Personal "
                                    "Center Account Security and enable 2-step verification."),
                         10, SignInStyle::kGrey);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  text->setContentsMargins(32, 0, 32, 0);
  layout->addWidget(text);
  auto* buttons = new QVBoxLayout;
  buttons->setContentsMargins(32, 8, 32, 0);
  buttons->setSpacing(10);
  buttons->addWidget(setUp_);
  buttons->addWidget(dontRemind_, 0, Qt::AlignHCenter);
  layout->addLayout(buttons);
  fitHeightToWidth(this);

  connect(close_, &QPushButton::clicked, this, [this] { closeAlert(); });
  // The callback runs while the alert is still open. An empty callback is allowed, and the link
  // then only closes the alert.
  connect(dontRemind_, &QPushButton::clicked, this, [this, neverRemind = std::move(neverRemind)] {
    if (neverRemind) neverRemind();
    closeAlert();
  });
  connect(setUp_, &QPushButton::clicked, this, [this, setUp = std::move(setUp)] {
    closeAlert();
    if (setUp) setUp();
  });
}

void GoogleAuthenticatorReminderAlert::closeAlert() { context_.host.close(this); }

}  // namespace app
