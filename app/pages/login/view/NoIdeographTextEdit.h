#pragma once
// A plain-text box that drops the CJK ideographs U+4E00 to U+9FA5 from what the user types,
// composes, pastes or drops into it. The text it is given, and every part of it the user
// does not edit, stays as it is.
#include <QPlainTextEdit>

namespace app {

class NoIdeographTextEdit : public QPlainTextEdit {
 public:
  explicit NoIdeographTextEdit(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  // Pastes, drops and the middle button's selection all come in here.
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace app
