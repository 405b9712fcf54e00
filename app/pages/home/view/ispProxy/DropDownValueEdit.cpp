/*
 * Switches a line edit between Qt's own painting and a hand-drawn frame with shortened text.
 * elides() makes the choice from focus, the modified flag and the text's width, and the tool tip
 * follows the same test, so it is set again when text, size or focus changes.
 */
#include "pages/home/view/ispProxy/DropDownValueEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "pages/home/view/HomeWidgets.h"

namespace app {

DropDownValueEdit::DropDownValueEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { showWholeValueInTip(); });
}

// The line scrolls once the cursor after the last character would leave it. What the
// customer typed since the last value was set is theirs to edit, cursor and all.
bool DropDownValueEdit::elides() const {
  const bool typing = hasFocus() && isModified();
  return !typing && fontMetrics().horizontalAdvance(text()) >= lineEditTextLine(this).width();
}

void DropDownValueEdit::showValue(const QString& value) {
  if (text() != value) {
    // Skipped for an equal text, so textChanged may not fire; the steps after this block therefore
    // run in either case.
    setText(value);
    setCursorPosition(0);
  }
  // Needed when the customer typed exactly the value then chosen: setText() was skipped, and a
  // flag left set would keep a focused field from eliding.
  setModified(false);
  showWholeValueInTip();
  update();
}

void DropDownValueEdit::paintEvent(QPaintEvent* event) {
  if (!elides()) return QLineEdit::paintEvent(event);
  QPainter painter(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  // The base painting is bypassed here, so the frame must be drawn first; no cursor or selection
  // appears in this state.
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
  const QRect line = lineEditTextLine(this);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, line.width()));
}

void DropDownValueEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  showWholeValueInTip();
}

void DropDownValueEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  showWholeValueInTip();
}

void DropDownValueEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  showWholeValueInTip();
}

void DropDownValueEdit::showWholeValueInTip() { setToolTip(elides() ? text() : QString()); }

}  // namespace app
