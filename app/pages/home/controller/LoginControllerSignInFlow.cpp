/*
 * Carries out the two start-up outcomes, signing in with a stored session or showing the
 * signed-out state, on objects looked up in the registry at each call. An object that is not
 * registered has its part skipped.
 */
#include "pages/home/controller/LoginControllerSignInFlow.h"

#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "utils/store/Config.h"

namespace app {

void LoginControllerSignInFlow::signInAgain(const LoginModel& stored, const std::string& email,
                                            const std::string& password) {
  const auto login = registry_.find<LoginPageController>();
  if (!login) return;
  login->loginModel.set(stored);
  login->loginEmailController.set(QString::fromStdString(email));
  login->loginPasswordController.set(QString::fromStdString(password));
  login->login();
  const auto config = registry_.find<Config>();
  // The flag is read from Config as soon as login() returns; without a Config the user counts as
  // signed out.
  login->isLogin.set(config && config->getIsLogin());
}

void LoginControllerSignInFlow::showSignedOut() {
  if (const auto login = registry_.find<LoginPageController>()) login->isLogin.set(false);
  if (const auto alerts = registry_.find<AlertViewModel>()) alerts->showLoginPage();
}

}  // namespace app
