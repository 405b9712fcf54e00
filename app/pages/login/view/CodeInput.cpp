/*
 * Collects a code of up to six digits in the caller's controller and draws it as a row of cells.
 * Typed and pasted text both go through append, which filters, cuts and stores it, while backspace
 * goes through removeLast. The widget keeps no copy: painting reads the controller, so each change
 * made here is followed by update().
 */
#include "pages/login/view/CodeInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include "pages/login/view/InputFilters.h"

namespace app {
namespace {

const QColor kBlue(0x2F, 0x6B, 0xFF);
const QColor kLightBorder(0xDC, 0xDF, 0xE6);

}  // namespace

CodeInput::CodeInput(TextFieldController& code, QWidget* parent) : QWidget(parent), code_(code) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setFixedSize(sizeHint());
  setCursor(Qt::IBeamCursor);
}

QSize CodeInput::sizeHint() const { return {kCells * kCellSize + (kCells - 1) * kGap, kCellSize}; }

// Cells start every 62 pixels, so the sixth begins at 310 and ends at 360, the full width from
// sizeHint().
QRect CodeInput::cellRect(int index) const { return {index * (kCellSize + kGap), 0, kCellSize, kCellSize}; }

void CodeInput::append(const QString& typed) {
  const QString digits = InputFilters::digitsOnly(typed);
  // A full code takes no more digits, so completed is not emitted again until the code has become
  // shorter.
  if (digits.isEmpty() || code_().size() >= kCells) return;
  // With 1234 stored, pasting 5678 joins to 12345678 and is cut to 123456.
  const QString next = (code_() + digits).left(kCells);
  code_.set(next);
  update();
  // Emitted last, so a slot that reads the controller already finds the whole code there.
  if (next.size() == kCells) emit completed(next);
}

void CodeInput::removeLast() {
  if (code_().isEmpty()) return;
  code_.set(code_().chopped(1));
  update();
}

void CodeInput::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    append(QGuiApplication::clipboard()->text());
  } else if (event->key() == Qt::Key_Backspace) {
    removeLast();
  } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
    append(event->text());
  } else {
    // Keys without printable text, such as Escape, go to the base class so that they can still
    // reach the parent.
    return QWidget::keyPressEvent(event);
  }
  event->accept();
}

void CodeInput::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void CodeInput::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void CodeInput::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void CodeInput::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont digitFont = font();
  digitFont.setPointSize(24);
  digitFont.setWeight(QFont::DemiBold);
  painter.setFont(digitFont);
  const QString code = code_();
  // The cell to be filled next is highlighted: with three digits that is index 3. A full code
  // gives 6 and a lost focus -1, and neither matches a cell.
  const int active = hasFocus() ? static_cast<int>(code.size()) : -1;
  for (int index = 0; index < kCells; ++index) {
    const bool filled = index < code.size();
    // The half-pixel inset puts the one-pixel border on whole pixels and keeps it inside the
    // widget.
    const QRectF cell = QRectF(cellRect(index)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(filled || index == active ? kBlue : kLightBorder, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(cell, 6, 6);
    if (filled) {
      painter.setPen(kBlue);
      painter.drawText(cell, Qt::AlignCenter, code.mid(index, 1));
    }
  }
}

}  // namespace app
