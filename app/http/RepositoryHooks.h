#pragma once
// What the repository's operations change outside the service call: the home controller's
// tables and loading flags, the sign-in controller's state and the dialogs. The controllers
// implement it; tests record it.
#include <functional>
#include <string>

#include "pages/login/model/LoginModel.h"

namespace app {

class RepositoryHooks {
 public:
  using LoginCallback = std::function<void(const LoginModel&)>;
  virtual ~RepositoryHooks() = default;

  virtual void setLineListLoading(bool loading) = 0;
  virtual void clearLineList() = 0;
  virtual void setTodayListLoading(bool loading) = 0;
  virtual void clearTodayList() = 0;
  virtual void setFavoriteListLoading(bool loading) = 0;
  virtual void clearFavoriteList() = 0;

  // Closes the dialog on top (the login dialog), if one is open.
  virtual void closeDialog() = 0;
  // The sign-in flag off, the IP balance 0 and an empty LoginModel in the sign-in controller.
  virtual void resetSignedInState() = 0;
  virtual void showGoogleAuthenticatorPage(const std::string& email, const LoginModel& model,
                                           LoginCallback callback) = 0;
  virtual void showMailboxAuthenticatorPage(const std::string& email, const LoginModel& model,
                                            LoginCallback callback) = 0;
  virtual void showGoogleAuthenticatorReminderAlert() = 0;
};

}  // namespace app
