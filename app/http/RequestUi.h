#pragma once
// What the reply envelope shows and does beyond the caller's callbacks: the busy overlay, the
// error toast, the login and account-exception dialogs, and the sign-out when the service
// ends the session. The user-interface layer implements it; tests record it.
#include <string>

namespace app {

class RequestUi {
 public:
  virtual ~RequestUi() = default;
  virtual void showLoading() = 0;
  virtual void dismissLoading() = 0;
  // The message untranslated, shown translated for 2 seconds with a cross icon.
  virtual void showErrorToast(const std::string& message) = 0;
  virtual void showLoginPage() = 0;
  virtual void showAccountException() = 0;
  virtual bool isSignedIn() const = 0;
  virtual void logout() = 0;
};

}  // namespace app
