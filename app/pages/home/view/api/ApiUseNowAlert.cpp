/*
 * Builds a card with a warning about the charge and two buttons that both close it through the
 * dialog host, Confirm after running the caller's callback.
 */
#include "pages/home/view/api/ApiUseNowAlert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

ApiUseNowAlert::ApiUseNowAlert(const HomeViewContext& context, std::function<void()> confirm, QWidget* parent)
    : QFrame(parent) {
  styleAlertCard(this, kWidth);
  confirm_ = primaryButton(context.tr("Confirm"));
  confirm_->setFixedHeight(36);
  fitToText(confirm_, 120);
  cancel_ = secondaryButton(context.tr("Cancel"), {120, 36});
  fitToText(cancel_, 120);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(16);
  layout->addWidget(textLabel(context.tr("Tips"), 15, HomeStyle::kText, true), 0, Qt::AlignHCenter);
  auto* message = textLabel(context.tr("Note: Under API mode, the corresponding amount will be deducted after the "
                                       "proxy list is successfully acquired.") +
                                QStringLiteral("\n") + context.tr("Do you want to continue?"),
                            11, HomeStyle::kText);
  message->setWordWrap(true);
  layout->addWidget(message);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(confirm_);
  layout->addLayout(buttons);
  // The message wraps, so its height depends on the card's width and can be worked out only once
  // all rows are in the layout.
  fitHeightToWidth(this);
  // The click handlers run long after the constructor has returned, so they keep their own copy of
  // the context instead of the reference.
  const HomeViewContext shown = context;
  connect(cancel_, &QPushButton::clicked, this, [this, shown] { shown.host.close(this); });
  connect(confirm_, &QPushButton::clicked, this, [this, shown, confirm = std::move(confirm)] {
    // An empty callback is skipped and the card just closes. Otherwise the callback runs first,
    // while the card is still open.
    if (confirm) confirm();
    shown.host.close(this);
  });
}

}  // namespace app
