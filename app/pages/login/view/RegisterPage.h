#pragma once
// The registration dialog: e-mail, new password with its rules, confirmation and the optional
// invitation code, all bound to the controller; "Sign up" and the way back to the login.
#include <QLineEdit>
#include <QPushButton>

#include "pages/login/view/FullLayerPage.h"
#include "pages/login/view/NewPasswordRow.h"
#include "pages/login/view/PasswordField.h"
#include "pages/login/view/PasswordRulePanel.h"

namespace app {

class RegisterPage : public FullLayerPage {
 public:
  static inline const QSize kBoxSize{420, 566};
  // Where the rule panel starts below the box's top: level with the password field.
  static constexpr int kRulePanelTop = 138;

  RegisterPage(const SignInContext& context, QWidget* parent = nullptr);

  QLineEdit* emailField() const { return email_; }
  NewPasswordRow* passwordRow() const { return password_; }
  PasswordField* confirmField() const { return confirm_; }
  QLineEdit* inviteField() const { return invite_; }
  QPushButton* signUpButton() const { return signUp_; }
  QPushButton* loginLink() const { return login_; }
  PasswordRulePanel* rulePanel() const { return panel_; }

 protected:
  void placeBesideBox() override;

 private:
  QLineEdit* email_;
  NewPasswordRow* password_;
  PasswordField* confirm_;
  QLineEdit* invite_;
  QPushButton* signUp_;
  QPushButton* login_;
  PasswordRulePanel* panel_;
};

}  // namespace app
