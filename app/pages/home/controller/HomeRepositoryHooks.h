#pragma once
// What the repository's operations change outside the service call, as the main window
// answers it: the home controller's tables and loading flags, the sign-in controller's state
// and the sign-in dialogs. Every object is found in the registry at the moment it is needed:
// the repository is made while the controllers that these hooks reach are still being made.
#include "common/ObjectRegistry.h"
#include "http/RepositoryHooks.h"

namespace app {

class AlertViewModel;
class HomePageController;

class HomeRepositoryHooks : public RepositoryHooks {
 public:
  explicit HomeRepositoryHooks(ObjectRegistry& registry) : registry_(registry) {}

  void setLineListLoading(bool loading) override;
  void clearLineList() override;
  void setTodayListLoading(bool loading) override;
  void clearTodayList() override;
  void setFavoriteListLoading(bool loading) override;
  void clearFavoriteList() override;

  void closeDialog() override;
  void resetSignedInState() override;
  void showGoogleAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback) override;
  void showMailboxAuthenticatorPage(const std::string& email, const LoginModel& model,
                                    LoginCallback callback) override;
  void showGoogleAuthenticatorReminderAlert() override;

 private:
  std::shared_ptr<HomePageController> home();
  std::shared_ptr<AlertViewModel> alerts();

  ObjectRegistry& registry_;
};

}  // namespace app
