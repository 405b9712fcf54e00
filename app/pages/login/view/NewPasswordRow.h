#pragma once
// The new-password row of the registration and reset dialogs: the password box, whose text
// is checked against the rules on every edit, and the 16-point passed or not-passed mark at
// its right, shown only while the field has the focus (it keeps its place otherwise). The box
// turns red while focused with a rule unmet.
#include <QLabel>
#include <QWidget>

#include "pages/login/view/PasswordField.h"
#include "pages/login/view/PasswordRules.h"

namespace app {

class NewPasswordRow : public QWidget {
 public:
  // rules must outlive the row.
  NewPasswordRow(TextFieldController& field, const QString& hint, PasswordRules& rules, QWidget* parent = nullptr);

  PasswordField* field() const { return field_; }
  QLabel* mark() const { return mark_; }
  // "images/login/passwordPass.png", "images/login/passwordNotPass.png" or empty while hidden.
  QString markShown() const { return markImage_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();

  PasswordRules& rules_;
  PasswordField* field_;
  QLabel* mark_;
  QString markImage_;
};

}  // namespace app
