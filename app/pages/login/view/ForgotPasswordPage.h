#pragma once
// The password-reset dialog: the e-mail, the e-mailed code with its countdown button, the
// new password with its rules and the confirmation, all bound to the controller.
#include <QLineEdit>
#include <QPushButton>

#include "pages/login/view/FullLayerPage.h"
#include "pages/login/view/NewPasswordRow.h"
#include "pages/login/view/PasswordField.h"
#include "pages/login/view/PasswordRulePanel.h"

namespace app {

class ForgotPasswordPage : public FullLayerPage {
 public:
  static inline const QSize kBoxSize{420, 516};
  // Where the rule panel starts below the box's top: level with the new-password field.
  static constexpr int kRulePanelTop = 245;

  ForgotPasswordPage(const SignInContext& context, QWidget* parent = nullptr);

  QLineEdit* emailField() const { return email_; }
  QLineEdit* codeField() const { return code_; }
  QPushButton* codeButton() const { return codeButton_; }
  NewPasswordRow* passwordRow() const { return password_; }
  PasswordField* confirmField() const { return confirm_; }
  QPushButton* confirmButton() const { return confirmButton_; }
  QPushButton* backLink() const { return back_; }
  PasswordRulePanel* rulePanel() const { return panel_; }

 protected:
  void placeBesideBox() override;

 private:
  QWidget* codeRow();
  void backToLogin();

  QLineEdit* email_;
  QLineEdit* code_;
  QPushButton* codeButton_;
  NewPasswordRow* password_;
  PasswordField* confirm_;
  QPushButton* confirmButton_;
  QPushButton* back_;
  PasswordRulePanel* panel_;
};

}  // namespace app
