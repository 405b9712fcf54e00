#pragma once
// Typing as a user does in widget tests: key by key; a character without a key of its own
// arrives as a key event that carries only its text, as a keyboard layout sends it.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace app::testing {

inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

}  // namespace app::testing
