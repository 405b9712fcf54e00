/*
 * Builds a fixed-width bubble around a wrapped label and sets its height once, in the constructor,
 * from the text given there.
 */
#include "pages/home/view/DirectConnectionGuideView.h"

#include <QVBoxLayout>

namespace app {

DirectConnectionGuideView::DirectConnectionGuideView(const QString& text, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), text_(new QLabel(text, this)) {
  // Showing the bubble must not take the focus from the window in use.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName(QStringLiteral("directConnectionGuide"));
  setStyleSheet(QStringLiteral("#directConnectionGuide { background: #000000; border-radius: 2px; }"
                               "QLabel { color: #FFFFFF; font-size: 12px; background: transparent; }"));
  // A QWidget subclass paints its style sheet background only with this attribute.
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  text_->setWordWrap(true);
  column->addWidget(text_);
  // A wrapped text is as high as its lines at the bubble's width.
  ensurePolished();
  // Polishing applies the 12px font first; otherwise the height would be measured with another
  // one.
  text_->ensurePolished();
  const int textWidth = kWidth - 2 * kPadding;
  setFixedSize(kWidth, text_->heightForWidth(textWidth) + 2 * kPadding);
}

}  // namespace app
