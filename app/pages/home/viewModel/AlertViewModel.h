#pragma once
// The launcher of the main window's modal dialogs. The sign-in launchers do nothing while a
// tracked dialog (the sign-in family, the static edit dialog) is open, so they never stack;
// every other dialog opens at once and may stack.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/ObjectRegistry.h"
#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/controller/TodayListDialogs.h"
#include "pages/home/view/longProxy/LongChangeIpChoice.h"
#include "pages/login/model/LoginModel.h"

namespace app {

class DialogHost;
class LoginPageController;
struct HomeViewContext;
struct SignInContext;

class AlertViewModel : public HomeAlerts, public TodayListDialogs {
 public:
  using LoginCallback = std::function<void(const LoginModel&)>;

  // The controllers, the toasts and the translations are found in registry.
  AlertViewModel(DialogHost& host, ObjectRegistry& registry, QString supportEmail);

  void showLoginPage();
  void showRegisterPage();
  void showForgotPasswordPage();
  void showGoogleAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback);
  void showMailboxAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback);
  // One at a time: however many replies report the exception, one alert stays open.
  void showAccountExceptionAlert();
  void showGoogleAuthenticatorReminderAlert() override;
  void showLanguageSelectViewAlert();
  void showFeedbackViewAlert();
  // openNotice: the message to open once the lists have loaded.
  void showMessageCenterViewAlert(std::optional<std::int64_t> openNotice = std::nullopt);
  void showUnFavoriteAlert(const std::string& ip, std::function<void()> confirm) override;
  void showUserPassView(const DirectConnectionCredentials& credentials) override;
  void showChangeStaticIPAlert(const StaticIpChange& change) override;
  // The change's rule, then its confirmation, over the candidate list.
  void showLongChangeIpPreTipAlert(const LongChangeIpChoice& choice);
  void showLongChangeIpTipAlert(const LongChangeIpChoice& choice);
  // The candidate list, wherever it is in the stack; false when it is not open.
  bool closeChangeStaticIPAlert();
  // Asks before the used static IP (plain) is deleted; confirm deletes it.
  void showDeleteStaticUsedAlert(const std::string& ip, std::function<void()> confirm);
  void showRenewStaticIPDetailsAlert(const StaticRenewalTarget& target) override;
  void showDeleteTodayListAlert(const DeleteTodayListConfirmation& confirmation, std::function<void()> ok) override;
  void showDeleteTodayListEmptyAlert(const std::string& title, const std::string& message) override;
  void showPromptRechargeAlert(const std::string& payUrl) override;
  void showIPExtractionDetection() override;
  void showIPExtractionDetectionFinish();
  void showOpenAllPortIpInsufficientAlert(std::function<void()> extract, long long ipBalance,
                                          long long portCount) override;
  void showLongProxyEditAlert(std::int64_t id, const std::string& ip, const std::string& password,
                              const std::string& userName, const std::string& remark);
  void showCdkViewAlert();
  void showPopupViewAlert() override;
  void showTransferGlobalBalanceTipAlert() override;
  bool closeCdkView() override;

  // The login reply closes the login dialog itself, whichever dialog is on top; false when
  // it is not open.
  bool closeLoginPage();

  DialogHost& dialogHost() { return host_; }
  // The login dialog while it is open, else null.
  QWidget* loginPage() const;
  // What the main window's views are built with.
  HomeViewContext homeContext();

 private:
  SignInContext context();
  void showAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback, int mode);
  // The view's texts follow every change of the language while it is open.
  template <class View>
  View* followingLocale(View* view);
  QString translated(std::string_view key);
  // Open and not closed (a closed dialog lingers until its deferred deletion).
  bool isOpen(const QWidget* dialog) const;

  DialogHost& host_;
  ObjectRegistry& registry_;
  QString supportEmail_;
  QPointer<QWidget> loginPage_;
  QPointer<QWidget> accountException_;
  QPointer<QWidget> cdkView_;
  QPointer<QWidget> detectionView_;
  QPointer<QWidget> changeIpView_;
};

}  // namespace app
