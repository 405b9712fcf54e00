#include "pages/home/viewModel/AlertViewModel.h"

#include <algorithm>

#include "TranslationMgr.h"
#include "common/DialogHost.h"
#include "common/Toaster.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/ForgotPasswordPage.h"
#include "pages/login/view/GoogleAuthenticatorPage.h"
#include "pages/login/view/GoogleAuthenticatorReminderAlert.h"
#include "pages/login/view/LoginPage.h"
#include "pages/login/view/RegisterPage.h"
#include "resources/AppImages.h"
#include "utils/store/Config.h"

namespace app {
namespace {

constexpr DialogOptions kTrackedFrame{true, true, false};
constexpr DialogOptions kTrackedLayer{true, true, true};
constexpr DialogOptions kTrackedUnclosable{true, false, false};
constexpr DialogOptions kPlain{false, true, false};

}  // namespace

AlertViewModel::AlertViewModel(DialogHost& host, ObjectRegistry& registry, QString supportEmail)
    : host_(host), registry_(registry), supportEmail_(std::move(supportEmail)) {
  AppImages::load();
}

QString AlertViewModel::translated(std::string_view key) {
  const auto translations = registry_.find<TranslationMgr>();
  if (!translations) return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  return QString::fromStdString(translations->tr(key));
}

SignInContext AlertViewModel::context() {
  return SignInContext{*registry_.find<LoginPageController>(), *this, host_, registry_.find<Toaster>().get(),
                       [this](std::string_view key) { return translated(key); }, supportEmail_};
}

void AlertViewModel::showLoginPage() {
  if (host_.isDialogOpen()) return;
  auto* page = new LoginPage(context());
  loginPage_ = page;
  host_.push(page, kTrackedFrame);
}

void AlertViewModel::showRegisterPage() {
  if (host_.isDialogOpen()) return;
  host_.push(new RegisterPage(context()), kTrackedLayer);
}

void AlertViewModel::showForgotPasswordPage() {
  if (host_.isDialogOpen()) return;
  host_.push(new ForgotPasswordPage(context()), kTrackedLayer);
}

void AlertViewModel::showAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback,
                                           int mode) {
  if (host_.isDialogOpen()) return;
  host_.push(new GoogleAuthenticatorPage(context(), email, mode, std::move(callback), model), kTrackedUnclosable);
}

void AlertViewModel::showGoogleAuthenticatorPage(const std::string& email, const LoginModel& model,
                                                 LoginCallback callback) {
  showAuthenticatorPage(email, model, std::move(callback), GoogleAuthenticatorPage::authenticatorApp);
}

void AlertViewModel::showMailboxAuthenticatorPage(const std::string& email, const LoginModel& model,
                                                  LoginCallback callback) {
  showAuthenticatorPage(email, model, std::move(callback), GoogleAuthenticatorPage::emailedCode);
}

void AlertViewModel::showGoogleAuthenticatorReminderAlert() {
  auto neverRemind = [this] {
    if (const auto config = registry_.find<Config>()) config->saveNoRemindGoogleAuthenticator();
  };
  auto bindUrl = [this] {
    const auto controller = registry_.find<LoginPageController>();
    const auto& info = controller->loginModel().info;
    return info ? QString::fromStdString(info->google_bind_url) : QString();
  };
  host_.push(new GoogleAuthenticatorReminderAlert(context(), neverRemind, bindUrl), kPlain);
}

bool AlertViewModel::closeLoginPage() { return loginPage_ && host_.close(loginPage_); }

QWidget* AlertViewModel::loginPage() const {
  // A closed dialog lingers until its deferred deletion; it no longer counts as open.
  const auto open = host_.dialogs();
  return std::find(open.begin(), open.end(), loginPage_.data()) != open.end() ? loginPage_.data() : nullptr;
}

}  // namespace app
