#pragma once
// The login dialog: e-mail and password bound to the controller, "Log In", and the links to
// the reset and registration dialogs.
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "pages/login/view/PasswordField.h"
#include "pages/login/view/SignInContext.h"

namespace app {

class LoginPage : public QFrame {
 public:
  static inline const QSize kSize{400, 354};  // WindowUtil.loginSize

  LoginPage(const SignInContext& context, QWidget* parent = nullptr);

  QLineEdit* emailField() const { return email_; }
  PasswordField* passwordField() const { return password_; }
  QPushButton* loginButton() const { return login_; }
  QPushButton* forgotLink() const { return forgot_; }
  QPushButton* registerLink() const { return register_; }
  QPushButton* closeButton() const { return close_; }

 private:
  SignInContext context_;
  QPushButton* close_;
  QLineEdit* email_;
  PasswordField* password_;
  QPushButton* login_;
  QPushButton* forgot_;
  QPushButton* register_;
};

}  // namespace app
