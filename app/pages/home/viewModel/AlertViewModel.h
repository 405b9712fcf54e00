#pragma once
// The launcher of the main window's modal dialogs. The sign-in launchers do nothing while a
// tracked dialog (the sign-in family, the static edit dialog) is open, so they never stack;
// every other dialog opens at once and may stack.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

#include "common/ObjectRegistry.h"
#include "pages/login/model/LoginModel.h"

namespace app {

class DialogHost;
class LoginPageController;
struct SignInContext;

class AlertViewModel {
 public:
  using LoginCallback = std::function<void(const LoginModel&)>;

  // The sign-in controller, the toasts and the translations are found in registry.
  AlertViewModel(DialogHost& host, ObjectRegistry& registry, QString supportEmail);

  void showLoginPage();
  void showRegisterPage();
  void showForgotPasswordPage();
  void showGoogleAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback);
  void showMailboxAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback);
  void showGoogleAuthenticatorReminderAlert();

  // The login reply closes the login dialog itself, whichever dialog is on top; false when
  // it is not open.
  bool closeLoginPage();

  DialogHost& dialogHost() { return host_; }
  // The login dialog while it is open, else null.
  QWidget* loginPage() const;

 private:
  SignInContext context();
  void showAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback, int mode);
  QString translated(std::string_view key);

  DialogHost& host_;
  ObjectRegistry& registry_;
  QString supportEmail_;
  QPointer<QWidget> loginPage_;
};

}  // namespace app
