#pragma once
// A password box: the field, hidden with "•" while obscured is true, and the eye icon inside
// the box that flips obscured.
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "common/Observable.h"
#include "pages/login/controller/TextFieldController.h"

namespace app {

class PasswordField : public QFrame {
 public:
  // obscured must outlive this widget.
  PasswordField(TextFieldController& field, const QString& hint, Observable<bool>& obscured, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }
  QPushButton* eye() const { return eye_; }
  // The red one-point border.
  void setAlert(bool alert);

 private:
  QLineEdit* edit_;
  QPushButton* eye_;
};

}  // namespace app
