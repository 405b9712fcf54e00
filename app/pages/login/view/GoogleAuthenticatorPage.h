#pragma once
// The second sign-in step: a six-digit code from an authenticator app (mode 1) or sent by
// e-mail (mode 2), checked with the session of the login reply that is waiting for it.
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <string>

#include "pages/login/controller/TextFieldController.h"
#include "pages/login/model/LoginModel.h"
#include "pages/login/view/CodeInput.h"
#include "pages/login/view/SignInContext.h"

namespace app {

class GoogleAuthenticatorPage : public QFrame {
 public:
  static constexpr int kWidth = 440;
  enum Mode { authenticatorApp = 1, emailedCode = 2 };

  // In mode 2 the code is e-mailed as the dialog opens, without a success toast.
  GoogleAuthenticatorPage(const SignInContext& context, std::string email, int mode,
                          std::function<void(const LoginModel&)> onSuccess, LoginModel pendingLogin,
                          QWidget* parent = nullptr);

  int mode() const { return mode_; }
  CodeInput* codeInput() const { return codeInput_; }
  QPushButton* loginButton() const { return login_; }
  QPushButton* returnLink() const { return return_; }
  QPushButton* closeButton() const { return close_; }
  // Null in mode 1.
  QPushButton* resendLink() const { return resend_; }

 private:
  void addHeader(QBoxLayout* layout);
  void addAccountBox(QBoxLayout* layout);
  void addResendRow(QBoxLayout* layout);
  void addFooter(QBoxLayout* layout);
  void onLoginClicked();
  void check(const QString& code);
  std::string sessionId() const;

  SignInContext context_;
  std::string email_;
  int mode_;
  std::function<void(const LoginModel&)> onSuccess_;
  LoginModel pendingLogin_;
  TextFieldController codeController_;
  QPushButton* close_;
  CodeInput* codeInput_;
  QPushButton* login_;
  QPushButton* return_;
  QPushButton* resend_ = nullptr;
};

}  // namespace app
