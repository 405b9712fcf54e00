/*
 * Builds the redeem-code card and connects its three controls to the home controller. The field is
 * bound to the controller's cdkController, so Exchange passes no text along: it just calls
 * exchangeCdk(). The close button asks the dialog host to remove the card.
 */
#include "pages/home/view/HomeCdkView.h"

#include <QVBoxLayout>

#include <algorithm>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeCdkView::HomeCdkView(const HomeViewContext& context, QWidget* parent)
    : QFrame(parent),
      context_(context),
      close_(iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16}, this)),
      field_(new QLineEdit),
      exchange_(primaryButton(context.tr("Exchange"))) {
  setObjectName(QStringLiteral("cdkView"));
  setFixedSize(kSize);
  setStyleSheet(QStringLiteral("QFrame#cdkView { background: #FBFCFE; border: 1px solid %1; border-radius: 10px; }")
                    .arg(QLatin1String(HomeStyle::kBorder)));
  field_->setFixedHeight(36);
  field_->setPlaceholderText(context.tr("please enter the Cdkey redeem code"));
  field_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 6px; padding: 0 10px;"
                                       " background: white; color: %2; font-size: 11pt; }")
                            .arg(QLatin1String(HomeStyle::kBorder), QLatin1String(HomeStyle::kText)));
  // A longer hint widens the field and the card with it.
  fitToHint(field_, kFieldWidth);
  // With the field at 310 the sum is 310 + 82 = 392, the normal width; a hint that needs 350 gives
  // a card of 432.
  setFixedWidth(std::max(kSize.width(), field_->width() + 2 * kSideMargin));
  bindLineEdit(field_, context.home.cdkController);
  exchange_->setFixedHeight(30);
  fitToText(exchange_, 140);
  // This works by exact text: if the button's style sheet words its radius differently, nothing is
  // replaced and the default corners stay.
  exchange_->setStyleSheet(exchange_->styleSheet().replace(QLatin1String("border-radius: 8px"),
                                                           QLatin1String("border-radius: 6px")));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kSideMargin, 26, kSideMargin, 26);
  layout->setSpacing(18);
  layout->addWidget(textLabel(context.tr("Redeem Cdkey"), 14, HomeStyle::kText, true), 0, Qt::AlignHCenter);
  layout->addWidget(field_, 0, Qt::AlignHCenter);
  layout->addWidget(exchange_, 0, Qt::AlignHCenter);
  // The close button is outside the layout, so it is placed by hand, after the card has its final
  // width.
  close_->move(width() - close_->width() - 14, 14);
  close_->raise();

  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  connect(exchange_, &QPushButton::clicked, this, [this] { context_.home.exchangeCdk(); });
}

}  // namespace app
