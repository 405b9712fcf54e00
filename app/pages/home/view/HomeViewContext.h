#pragma once
// What every view of the main window is built with: the home controller whose fields it
// reads, the sign-in controller (the account), the dialog launcher and host, the toasts, the
// texts of the current locale and the support address.
#include <QString>

#include <functional>
#include <string_view>

namespace app {

class AlertViewModel;
class DialogHost;
class HomePageController;
class LoginPageController;
class Toaster;

struct HomeViewContext {
  HomePageController& home;
  LoginPageController& login;
  AlertViewModel& alerts;
  DialogHost& host;
  Toaster* toaster;  // may be null
  std::function<QString(std::string_view key)> tr;
  QString supportEmail;
};

}  // namespace app
