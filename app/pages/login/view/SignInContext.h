#pragma once
// What every sign-in dialog is built with: the controller that owns its fields, the
// launcher that opens the next dialog, the host that closes it, the toasts and the texts.
#include <QString>

#include <functional>
#include <string_view>

namespace app {

class AlertViewModel;
class DialogHost;
class LoginPageController;
class Toaster;

struct SignInContext {
  LoginPageController& controller;
  AlertViewModel& alerts;
  DialogHost& host;
  Toaster* toaster;  // may be null
  std::function<QString(std::string_view key)> tr;
  QString supportEmail;
};

}  // namespace app
