/*
 * Builds the whole notice in the constructor and keeps no pointer or connection for later changes.
 * A transparent outer frame holds two siblings: a white card, whose layout stacks its contents,
 * and an icon placed by hand over the card's top edge. The card is filled before it is measured,
 * since its height sets the height of the frame.
 */
#include "pages/home/view/alert/AccountExceptionAlert.h"

#include <QLabel>
#include <QVBoxLayout>

#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

AccountExceptionAlert::AccountExceptionAlert(const HomeViewContext& context, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("accountException"));
  setFixedWidth(kWidth);
  setAttribute(Qt::WA_TranslucentBackground);
  // The card starts below the icon's rise; the icon straddles its top edge.
  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("accountExceptionCard"));
  // The object name limits the rule to the card: QLabel derives from QFrame, so a bare QFrame
  // selector would style the labels inside too.
  card->setStyleSheet(QStringLiteral("QFrame#accountExceptionCard { background: white; border-radius: 10px; }"));
  auto* header = imageLabel(QStringLiteral("images/accountException/accountException_top_bg.png"), card);
  auto* icon = imageLabel(QStringLiteral("images/accountException/accountException_top_icon.png"), this);

  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(0, 0, 0, 28);
  layout->setSpacing(14);
  layout->addWidget(header);
  auto* title = textLabel(context.tr("Account Abnormality"), 16, HomeStyle::kRed, true);
  layout->addWidget(title, 0, Qt::AlignHCenter);
  for (const char* key : {"由于用户有订单拒付行为，当前账号被系统判定为异常账号，已被冻结。", "如果对此有任何争议，可以联系客服提请申诉。"}) {
    auto* text = textLabel(context.tr(key), 11, HomeStyle::kText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // The card's layout has no side margins, so the paragraphs bring their own, leaving 450 - 2 *
    // 36 = 378 for the text.
    text->setContentsMargins(36, 0, 36, 0);
    layout->addWidget(text);
  }
  auto* email = textLabel(context.tr("Email:") + QStringLiteral(" ") + context.supportEmail, 11, HomeStyle::kBlue, true);
  email->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(email, 0, Qt::AlignHCenter);
  card->setFixedWidth(kWidth);
  card->setFixedHeight(card->sizeHint().height());
  card->move(0, kIconRise);
  icon->move((kWidth - icon->width()) / 2, 0);
  icon->raise();
  setFixedHeight(kIconRise + card->height());
}

}  // namespace app
