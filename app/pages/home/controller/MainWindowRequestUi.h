#pragma once
// The reply envelope's effects as the main window answers them: the loading and toast layer,
// the login dialog, and the sign-in controller's state and sign-out. Like the hooks, it finds
// what it needs in the registry at the moment of use.
#include "common/ObjectRegistry.h"
#include "http/RequestUi.h"

namespace app {

class MainWindowRequestUi : public RequestUi {
 public:
  explicit MainWindowRequestUi(ObjectRegistry& registry) : registry_(registry) {}

  void showLoading() override;
  void dismissLoading() override;
  void showErrorToast(const std::string& message) override;
  void showLoginPage() override;
  void showAccountException() override;
  bool isSignedIn() const override;
  void logout() override;

 private:
  ObjectRegistry& registry_;
};

}  // namespace app
