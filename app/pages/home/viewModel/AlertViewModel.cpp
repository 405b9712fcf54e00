/*
 * Builds the main window's dialogs on demand and pushes them onto the one DialogHost. A launcher
 * makes a context from the registry, constructs the view with it and hands the view over with one
 * of the option sets below; some first reset or refresh the controller state behind the view.
 * Dialogs that have to be found again, to be closed or not opened twice, are remembered in
 * QPointers. The login and home controllers must be registered before a dialog is asked for,
 * because the contexts dereference them.
 */
#include "pages/home/viewModel/AlertViewModel.h"

#include <algorithm>

#include "TranslationMgr.h"
#include "common/DialogHost.h"
#include "common/Toaster.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/HomePageController.h"
#include "common/MyApp.h"
#include "pages/home/view/HomeCdkView.h"
#include "pages/home/view/HomeFeedbackView.h"
#include "pages/home/view/HomeLanguageSelectView.h"
#include "pages/home/view/HomeMessageCenterView.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/alert/AccountExceptionAlert.h"
#include "pages/home/view/alert/ActivityPopupView.h"
#include "pages/home/view/alert/OpenAllPortIpInsufficientAlert.h"
#include "pages/home/view/alert/PromptRechargeAlert.h"
#include "pages/home/view/alert/TransferGlobalBalanceTipAlert.h"
#include "pages/home/view/alert/DeleteTodayListAlert.h"
#include "pages/home/view/alert/LongProxyEditAlert.h"
#include "pages/home/view/alert/UnFavoriteAlert.h"
#include "pages/home/view/ispProxy/IspDetectionFinishView.h"
#include "pages/home/view/ispProxy/IspDetectionView.h"
#include "pages/home/view/longProxy/LongChangeIpAlerts.h"
#include "pages/home/view/longProxy/LongChangeIpView.h"
#include "pages/home/view/longProxy/UserPassView.h"
#include "pages/home/view/longProxy/HomeRenewSelectionAlert.h"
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

// The flags go by position: the first is set in the kTracked rows, the second is cleared in the
// two unclosable rows, and the third is set for kTrackedLayer alone. A new row has to keep this
// order, since swapped bools still compile.
constexpr DialogOptions kTrackedFrame{true, true, false};
constexpr DialogOptions kTrackedLayer{true, true, true};
constexpr DialogOptions kTrackedUnclosable{true, false, false};
constexpr DialogOptions kPlain{false, true, false};
constexpr DialogOptions kPlainUnclosable{false, false, false};

}  // namespace

AlertViewModel::AlertViewModel(DialogHost& host, ObjectRegistry& registry, QString supportEmail)
    : host_(host), registry_(registry), supportEmail_(std::move(supportEmail)) {
  // Runs in the constructor, so it is done before any launcher can build a view.
  AppImages::load();
}

// Without a TranslationMgr the key itself is returned, so the dialog still shows readable text.
// The size is passed along because a string_view need not end in a null character.
QString AlertViewModel::translated(std::string_view key) {
  const auto translations = registry_.find<TranslationMgr>();
  if (!translations) return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  return QString::fromStdString(translations->tr(key));
}

// The toaster goes in as a bare pointer, null when none is registered, and that pointer does not
// keep it alive. The translation callback captures this, so the view model has to outlive the
// views that call it.
SignInContext AlertViewModel::context() {
  return SignInContext{*registry_.find<LoginPageController>(), *this, host_, registry_.find<Toaster>().get(),
                       [this](std::string_view key) { return translated(key); }, supportEmail_};
}

HomeViewContext AlertViewModel::homeContext() {
  return HomeViewContext{*registry_.find<HomePageController>(), *registry_.find<LoginPageController>(), *this, host_,
                         registry_.find<Toaster>().get(), [this](std::string_view key) { return translated(key); },
                         supportEmail_};
}

// Membership in the host's list decides, since a QPointer turns null only when the widget is
// destroyed, which is later than its closing. A null dialog is not open.
bool AlertViewModel::isOpen(const QWidget* dialog) const {
  const auto open = host_.dialogs();
  return dialog && std::find(open.begin(), open.end(), dialog) != open.end();
}

// ---- the sign-in family ----

void AlertViewModel::showLoginPage() {
  // Tested before the page is built, so a refused call creates no widget that nobody would own.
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

// Both authenticator launchers end here and differ only in mode. When a tracked dialog is already
// open the callback is dropped without being called.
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

// loginPage_ becomes null by itself when the page is destroyed, so a reply that comes later finds
// nothing to close and gets false.
bool AlertViewModel::closeLoginPage() { return loginPage_ && host_.close(loginPage_); }

QWidget* AlertViewModel::loginPage() const { return isOpen(loginPage_) ? loginPage_.data() : nullptr; }

// ---- account alerts ----

void AlertViewModel::showAccountExceptionAlert() {
  // An alert that was closed but not yet deleted does not count, so a new report can open another
  // one at once.
  if (isOpen(accountException_)) return;
  auto* alert = new AccountExceptionAlert(homeContext());
  accountException_ = alert;
  host_.push(alert, kPlainUnclosable);
}

void AlertViewModel::showGoogleAuthenticatorReminderAlert() {
  auto neverRemind = [this] {
    if (const auto config = registry_.find<Config>()) config->saveNoRemindGoogleAuthenticator();
  };
  // The controllers and the login info are looked up when the alert calls this, not when it opens,
  // so the bind address is the one held at that moment. Without a home controller or login info no
  // browser is opened.
  auto setUp = [this] {
    const auto login = registry_.find<LoginPageController>();
    const auto home = registry_.find<HomePageController>();
    const auto& info = login->loginModel().info;
    if (home && info) home->jumpBrowser(info->google_bind_url);
  };
  host_.push(new GoogleAuthenticatorReminderAlert(context(), neverRemind, setUp), kPlain);
}

// ---- dialogs of the main window's screens ----

template <class View>
View* AlertViewModel::followingLocale(View* view) {
  // The view is also the context object of the connection, so Qt drops the connection when the
  // view is destroyed and the lambda cannot run on a dead pointer. View needs a retranslate()
  // method. Without a registered MyApp the view is returned unconnected and keeps the texts it was
  // built with.
  if (const auto root = registry_.find<MyApp>()) {
    QObject::connect(root.get(), &MyApp::localeChanged, view, [view] { view->retranslate(); });
  }
  return view;
}

void AlertViewModel::showLanguageSelectViewAlert() {
  auto home = registry_.find<HomePageController>();
  // The system's language may have changed since the marks were set.
  home->settingViewModel.markShownLanguage();
  // home is captured by value because the callback runs after this function has returned.
  auto pick = [home](std::size_t index) { home->settingViewModel.pickLanguage(index); };
  host_.push(followingLocale(new HomeLanguageSelectView(homeContext(), pick)), kPlain);
}

void AlertViewModel::showFeedbackViewAlert() {
  // The form is emptied before the view is built, so the view does not start from the text of an
  // earlier opening.
  registry_.find<HomePageController>()->feedbackViewModel.resetForm();
  host_.push(followingLocale(new HomeFeedbackView(homeContext())), kPlain);
}

// Both lists are loaded afresh into the controller; a message is marked read only when it is
// opened (the notice card's "view" opens its notice), never merely because the centre opened.
void AlertViewModel::showMessageCenterViewAlert(std::optional<std::int64_t> openNotice) {
  auto* centre = followingLocale(new HomeMessageCenterView(homeContext()));
  // Set before the lists are requested, so the wanted message is already known however early the
  // answer comes.
  if (openNotice) centre->state().openWhenListed(*openNotice);
  registry_.find<HomePageController>()->getMsgNoticeListRequest(true);
  host_.push(centre, kPlain);
}

// The rows are armed by the home controller, which also refuses to arm during a run: opening
// the dialog changes none of its fields, and an open one is not opened twice.
void AlertViewModel::showIPExtractionDetection() {
  if (isOpen(detectionView_)) return;
  auto* view = new IspDetectionView(homeContext());
  detectionView_ = view;
  host_.push(view, kPlain);
}

void AlertViewModel::showIPExtractionDetectionFinish() { host_.push(new IspDetectionFinishView(homeContext()), kPlain); }

void AlertViewModel::showLongProxyEditAlert(std::int64_t id, const std::string& ip, const std::string& password,
                                            const std::string& userName, const std::string& remark) {
  // The alert takes userName before password, the reverse of this method's own parameters. All are
  // strings, so a mixed-up pair would compile unnoticed.
  host_.push(new LongProxyEditAlert(homeContext(), id, ip, userName, password, remark), kTrackedFrame);
}

// ---- home alerts ----

void AlertViewModel::showUnFavoriteAlert(const std::string& ip, std::function<void()> confirm) {
  // Config is looked up when the alert calls this; if none is registered the choice is not stored.
  auto saveNoShow = [this](bool value) {
    if (const auto config = registry_.find<Config>()) config->saveNoShowUnFavoriteAlert(value);
  };
  host_.push(new UnFavoriteAlert(homeContext(), ip, std::move(confirm), saveNoShow), kPlain);
}

void AlertViewModel::showUserPassView(const DirectConnectionCredentials& credentials) {
  host_.push(new UserPassView(homeContext(), credentials), kPlain);
}

void AlertViewModel::showChangeStaticIPAlert(const StaticIpChange& change) {
  auto* view = new LongChangeIpView(homeContext(), change);
  // Kept for closeChangeStaticIPAlert. Opening a second list replaces the pointer, so closing then
  // acts on the newer one.
  changeIpView_ = view;
  host_.push(view, kPlain);
}

void AlertViewModel::showLongChangeIpPreTipAlert(const LongChangeIpChoice& choice) {
  host_.push(new LongChangeIpPreTipAlert(homeContext(), choice), kPlain);
}

void AlertViewModel::showLongChangeIpTipAlert(const LongChangeIpChoice& choice) {
  host_.push(new LongChangeIpTipAlert(homeContext(), choice), kPlain);
}

// isOpen comes first, so a list that is closed but still waiting for deletion gives false without
// asking the host again.
bool AlertViewModel::closeChangeStaticIPAlert() { return isOpen(changeIpView_) && host_.close(changeIpView_); }

void AlertViewModel::showDeleteStaticUsedAlert(const std::string& ip, std::function<void()> confirm) {
  // The today-list alert is reused with its texts filled in by position, so a change in the order
  // of the struct's fields must be followed here. The IP is passed as it is, while the texts
  // around it are translated.
  const DeleteTodayListConfirmation question{translated("Tips").toStdString(),
                                             translated("Are you sure you want to delete the proxy IP:").toStdString(), ip,
                                             "", translated("Delete").toStdString()};
  host_.push(new DeleteTodayListAlert(homeContext(), question, std::move(confirm)), kPlain);
}

void AlertViewModel::showRenewStaticIPDetailsAlert(const StaticRenewalTarget& target) {
  host_.push(new HomeRenewSelectionAlert(homeContext(), target), kPlain);
}

void AlertViewModel::showDeleteTodayListAlert(const DeleteTodayListConfirmation& confirmation,
                                              std::function<void()> ok) {
  host_.push(new DeleteTodayListAlert(homeContext(), confirmation, std::move(ok)), kPlain);
}

void AlertViewModel::showDeleteTodayListEmptyAlert(const std::string& title, const std::string& message) {
  // This constructor takes no callback, as the alert has nothing to confirm.
  host_.push(new DeleteTodayListAlert(homeContext(), title, message), kPlain);
}

void AlertViewModel::showPromptRechargeAlert(const std::string& payUrl) {
  const auto config = registry_.find<Config>();
  const auto stored = config ? config->getLoginModel() : std::nullopt;
  // Falls back to 0 in three cases: no Config, no stored login, or a stored login without
  // is_child.
  const std::int64_t isChild = stored ? stored->is_child.value_or(0) : 0;
  host_.push(new PromptRechargeAlert(homeContext(), payUrl, isChild), kPlain);
}

void AlertViewModel::showOpenAllPortIpInsufficientAlert(std::function<void()> extract, long long ipBalance,
                                                        long long portCount) {
  auto home = registry_.find<HomePageController>();
  // The shortage is logged as the alert is launched, whatever the user then chooses. Without a
  // request object the log entry is skipped and the alert still opens.
  if (home->request) home->request->logOperateRequest("insufficient_stock_of_ip");
  host_.push(new OpenAllPortIpInsufficientAlert(homeContext(), std::move(extract), ipBalance, portCount), kPlain);
}

void AlertViewModel::showCdkViewAlert() {
  // Clears the code left from an earlier opening before the new view is built on this controller.
  registry_.find<HomePageController>()->cdkController.set({});
  auto* view = new HomeCdkView(homeContext());
  cdkView_ = view;
  host_.push(view, kPlain);
}

// Gives false when no CDK view is open, including one that is closed but not yet deleted.
bool AlertViewModel::closeCdkView() { return isOpen(cdkView_) && host_.close(cdkView_); }

void AlertViewModel::showPopupViewAlert() {
  auto* popup = new ActivityPopupView(homeContext());
  auto home = registry_.find<HomePageController>();
  // However it closes, the ISP page shows the pop-up's small entry from then on.
  QObject::connect(&host_, &DialogHost::closed, popup, [home, popup](QWidget* closed) {
    // The host emits closed for its other dialogs too, hence the comparison. With popup as the
    // context object, the connection ends when the pop-up is destroyed.
    if (closed == popup) home->leftNavigationViewModel.popupClosed.set(true);
  });
  // Pushed after the connection is made, so no closing can be missed.
  host_.push(popup, kPlain);
}

void AlertViewModel::showTransferGlobalBalanceTipAlert() {
  host_.push(new TransferGlobalBalanceTipAlert(homeContext()), kPlain);
}

}  // namespace app
