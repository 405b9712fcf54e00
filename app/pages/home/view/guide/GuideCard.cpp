/*
 * Builds a fixed-width card with a "Tip" heading over a wrapped text and one button at the lower
 * right; the caller supplies both translation keys and gives the button its action.
 */
#include "pages/home/view/guide/GuideCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

GuideCard::GuideCard(const HomeViewContext& context, const char* textKey, const char* buttonKey, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("guideCard"));
  setFixedWidth(kWidth);
  setStyleSheet(QStringLiteral("#guideCard { background: white; border-radius: %1px; }").arg(kRadius));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 16, 16, 16);
  row->setSpacing(16);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  texts->addWidget(textLabel(context.tr("Tip"), 12, HomeStyle::kText, true, this));
  text_ = textLabel(context.tr(textKey), 10, "#4E5969", false, this);
  text_->setWordWrap(true);
  texts->addWidget(text_);
  row->addLayout(texts, 1);
  button_ = primaryButton(context.tr(buttonKey), this);
  button_->setFixedHeight(32);
  fitToText(button_, 72);
  row->addWidget(button_, 0, Qt::AlignBottom);
  // Runs last because the height of the wrapped text depends on the card's width and on the room
  // the button leaves.
  fitHeightToWidth(this);
}

}  // namespace app
