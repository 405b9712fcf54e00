/*
 * Lays out the banner's icon, text and cross in one row, widens it to fit the translation and
 * clears showMainlandTip on a click of the cross.
 */
#include "pages/home/view/HomeMainlandTip.h"

#include <QHBoxLayout>

#include <algorithm>

#include "pages/home/controller/HomePageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeMainlandTip::HomeMainlandTip(const HomeViewContext& context, QWidget* parent)
    : QFrame(parent), close_(iconButton(QStringLiteral("images/home_tip_close.png"), {12, 12})) {
  setObjectName(QStringLiteral("mainlandTip"));
  setGeometry(kGeometry);
  setStyleSheet(QStringLiteral("QFrame#mainlandTip { background: #FFF7E6; border: 1px solid #FFD591;"
                               " border-top: none; border-bottom-left-radius: 6px; border-bottom-right-radius: 6px; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 10, 0);
  row->setSpacing(8);
  row->addWidget(imageLabel(QStringLiteral("images/home_tip_icon.png")));
  auto* text = textLabel(context.tr("Please use in non Chinese Mainland environment"), 10, "#AD6800");
  row->addWidget(text, 1);
  row->addWidget(close_);
  // Wider to the right where the language needs it.
  ensurePolished();
  text->ensurePolished();
  // The left edge stays at 352: a size hint of 500 adds 500 - 460 = 40 on the right, a hint below
  // 460 adds nothing. Both polish calls come first so that the hint counts the style sheets'
  // fonts.
  setGeometry(kGeometry.adjusted(0, 0, std::max(0, sizeHint().width() - kGeometry.width()), 0));
  auto& home = context.home;
  connect(close_, &QPushButton::clicked, this, [&home] { home.showMainlandTip.set(false); });
}

}  // namespace app
