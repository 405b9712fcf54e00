#pragma once
// The sign-in half of the repository's hooks: what the login reply does to the dialogs and
// the session. The home controller's side supplies the list hooks.
#include "http/RepositoryHooks.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"

namespace app {

class SignInRepositoryHooks : public RepositoryHooks {
 public:
  SignInRepositoryHooks(LoginPageController& controller, AlertViewModel& alerts)
      : controller_(controller), alerts_(alerts) {}

  // The login dialog itself, not whatever dialog happens to be on top of it.
  void closeDialog() override { alerts_.closeLoginPage(); }
  void resetSignedInState() override { controller_.resetSignedInState(); }
  void showGoogleAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback) override {
    alerts_.showGoogleAuthenticatorPage(email, model, std::move(callback));
  }
  void showMailboxAuthenticatorPage(const std::string& email, const LoginModel& model,
                                    LoginCallback callback) override {
    alerts_.showMailboxAuthenticatorPage(email, model, std::move(callback));
  }
  void showGoogleAuthenticatorReminderAlert() override { alerts_.showGoogleAuthenticatorReminderAlert(); }

 private:
  LoginPageController& controller_;
  AlertViewModel& alerts_;
};

}  // namespace app
