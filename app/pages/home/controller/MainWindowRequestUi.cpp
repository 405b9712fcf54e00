/*
 * Passes the loading, toast, dialog and sign-out effects of requests on to the objects the
 * registry holds at the moment of the call. None is kept between calls, so they may be registered
 * later or be absent, in which case the effect is skipped.
 */
#include "pages/home/controller/MainWindowRequestUi.h"

#include "TranslationMgr.h"
#include "common/Toaster.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"

namespace app {

void MainWindowRequestUi::showLoading() {
  if (const auto toaster = registry_.find<Toaster>()) toaster->showLoading();
}

void MainWindowRequestUi::dismissLoading() {
  if (const auto toaster = registry_.find<Toaster>()) toaster->dismissLoading();
}

void MainWindowRequestUi::showErrorToast(const std::string& message) {
  const auto toaster = registry_.find<Toaster>();
  if (!toaster) return;
  // A missing translator does not suppress the error: the message is then shown as it came.
  const auto translations = registry_.find<TranslationMgr>();
  toaster->showToast(ToastKind::error, QString::fromStdString(translations ? translations->tr(message) : message));
}

void MainWindowRequestUi::showLoginPage() {
  if (const auto alerts = registry_.find<AlertViewModel>()) alerts->showLoginPage();
}

void MainWindowRequestUi::showAccountException() {
  if (const auto alerts = registry_.find<AlertViewModel>()) alerts->showAccountExceptionAlert();
}

bool MainWindowRequestUi::isSignedIn() const {
  const auto login = const_cast<ObjectRegistry&>(registry_).find<LoginPageController>();
  // Without a sign-in controller the answer is false, so callers need not tell "not registered"
  // from "signed out".
  return login && login->isLogin();
}

void MainWindowRequestUi::logout() {
  if (const auto login = registry_.find<LoginPageController>()) login->logout();
}

}  // namespace app
