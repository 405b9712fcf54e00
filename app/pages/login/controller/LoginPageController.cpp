/*
 * Sends the typed fields through the repository and finishes each operation in its callback. Login
 * and registration both store the session, send the engine its account as a restart, then start
 * the proxy unless it is running; they differ in where the caller's callback falls among the home
 * steps. Collaborators are looked up in the registry at each use, and a missing toaster, store,
 * home or engine just skips its step. The request callbacks capture this, so the controller must
 * be alive when a reply arrives.
 */
#include "pages/login/controller/LoginPageController.h"

#include "CryptoUtils.h"
#include "TranslationMgr.h"
#include "http/RequestRepository.h"
#include "pages/login/controller/HomeSessionHooks.h"
#include "plugin/S5ProxyPlugin.h"
#include "utils/Logger.h"
#include "utils/store/Config.h"

namespace app {
namespace {

std::string text(const TextFieldController& field) { return field.value().toStdString(); }

// The proxy password as the engine needs it; empty when the stored text does not decipher.
std::string plainPassword(const LoginModel& model) {
  // A model without info or with an empty password ends up like one that fails to decipher:
  // sendRestart() refuses it.
  if (!model.info || model.info->pwd.empty()) return {};
  try {
    return CryptoUtils::brindleDecrypto(model.info->pwd);
  } catch (const CryptoUtils::CipherError&) {
    return {};
  }
}

}  // namespace

// The countdowns are declared after the labels they refer to, so the labels exist first and are
// destroyed later. clocks() is called for the reset countdown before the two-step one, an order
// the manual clocks of the tests index by.
LoginPageController::LoginPageController(ObjectRegistry& registry, CountdownClockFactory clocks, QObject* parent)
    : BaseGetController(registry, parent),
      forgotCountdown_(forgotCodeText, clocks(), [this] { return translated("send"); },
                       [this] { canSendForgotCode = true; }),
      authCountdown_(authCodeText, clocks(), [this] { return translated("Click to send again"); },
                     [this] { canSendAuthCode.set(true); }) {
  forgotCodeText.set(translated("send"));
  authCodeText.set(translated("send"));
}

std::shared_ptr<LoginPageController> LoginPageController::create(ObjectRegistry& registry) {
  auto controller = std::make_shared<LoginPageController>(registry);
  controller->onInit();
  return controller;
}

QString LoginPageController::translated(std::string_view key) const {
  const auto translations = const_cast<LoginPageController*>(this)->registry().find<TranslationMgr>();
  // The key doubles as the fallback text; its size is passed because a view need not end in a null
  // character.
  if (!translations) return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  return QString::fromStdString(translations->tr(key));
}

void LoginPageController::toast(ToastKind kind, std::string_view key) const {
  if (const auto toaster = const_cast<LoginPageController*>(this)->registry().find<Toaster>()) {
    toaster->showToast(kind, translated(key));
  }
}

// The raw pointer does not keep the store alive; its owner has to.
Config* LoginPageController::config() { return registry().find<Config>().get(); }
std::shared_ptr<HomeSessionHooks> LoginPageController::home() { return registry().find<HomeSessionHooks>(); }
std::shared_ptr<S5ProxyPlugin> LoginPageController::engine() { return registry().find<S5ProxyPlugin>(); }

// Unlike the other forms, this one has no check for empty fields: they are sent and the service
// decides.
void LoginPageController::login(Action success) {
  if (const auto toaster = registry().find<Toaster>()) toaster->showLoading();
  request->login(text(loginEmailController), text(loginPasswordController),
                 [this, success = std::move(success)](const LoginModel& model) { completeLogin(model, success); });
}

void LoginPageController::storeSession(const LoginModel& model) {
  if (auto* stores = config()) {
    const std::string error = stores->saveLoginModel(model);
    // A failed save is only logged, so the user is still signed in for this run.
    if (!error.empty()) Logger::write(QStringLiteral("session not stored: %1").arg(QString::fromStdString(error)), true);
    stores->saveIsLogin(true);
  }
  // The model is set before the flag, so whoever reacts to isLogin finds the new session.
  loginModel.set(model);
  isLogin.set(true);
}

// The result says whether the credentials were complete, not whether the engine got them: it is
// true even with no plugin registered. A missing session id is sent as empty text and does not
// stop the restart.
bool LoginPageController::sendRestart(const LoginModel& model) {
  const std::string username = model.info ? model.info->username : std::string();
  const std::string password = plainPassword(model);
  if (username.empty() || password.empty()) {
    Logger::write(QStringLiteral("signed in without proxy credentials; the engine keeps its account"), true);
    return false;
  }
  if (const auto plugin = engine()) {
    plugin->restartUserInfo(QString::fromStdString(password), QString::fromStdString(model.session_id.value_or("")),
                            QString::fromStdString(username));
  }
  return true;
}

void LoginPageController::startProxyUnlessStarted(bool credentialsSent) {
  const auto hooks = home();
  // An engine that is already running took the new account from "Restart" and needs no second
  // start; without credentials it is not started at all.
  if (hooks && credentialsSent && !hooks->isProxyStarted()) hooks->startProxy();
}

// The restart comes before the start, so the engine knows the account it starts with. The caller's
// callback runs between the two, after the notice and the transfer tip.
void LoginPageController::completeLogin(const LoginModel& model, const Action& success) {
  if (const auto toaster = registry().find<Toaster>()) toaster->dismissLoading();
  storeSession(model);
  const auto hooks = home();
  if (hooks) {
    hooks->importantNoticeShow();
    hooks->setTransferTipShown(false);
  }
  const bool credentialsSent = sendRestart(model);
  if (success) success();
  startProxyUnlessStarted(credentialsSent);
  if (hooks) hooks->updateUserData();
}

// Here the completion runs before any home step, so a dialog can close before the notice shows.
// The transfer tip is left alone.
void LoginPageController::completeRegistration(const LoginModel& model, const Action& completion) {
  storeSession(model);
  const bool credentialsSent = sendRestart(model);
  if (completion) completion();
  const auto hooks = home();
  if (hooks) hooks->importantNoticeShow();
  startProxyUnlessStarted(credentialsSent);
  if (hooks) hooks->updateUserData();
}

// The first empty field ends the call with its own toast, so one press shows one message. The two
// passwords are not compared here; a mismatch is sent as typed.
void LoginPageController::registerAccount(Action completion) {
  const std::string email = text(registerEmailController);
  const std::string password = text(registerPasswordController);
  const std::string confirm = text(registerConfirmController);
  if (email.empty()) return toast(ToastKind::info, "Please enter email address");
  if (password.empty()) return toast(ToastKind::info, "Please enter password");
  if (confirm.empty()) return toast(ToastKind::info, "Please enter confirmPassword");
  request->userRegister(email, password, confirm, text(registerInviteController),
                        [this, completion = std::move(completion)](const LoginModel& model) {
                          completeRegistration(model, completion);
                        });
}

void LoginPageController::forgotPassword(Action completion) {
  const std::string email = text(forgotEmailController);
  const std::string code = text(forgotCodeController);
  const std::string password = text(forgotPasswordController);
  const std::string confirm = text(forgotConfirmController);
  if (email.empty()) return toast(ToastKind::info, "Please enter email address");
  if (code.empty()) return toast(ToastKind::info, "Please enter code");
  if (password.empty()) return toast(ToastKind::info, "Please enter password");
  if (confirm.empty()) return toast(ToastKind::info, "Please enter confirmPassword");
  // The returned session is not kept: the user signs in with the new password.
  request->userForget(email, code, password, confirm, [this, completion = std::move(completion)](const LoginModel&) {
    toast(ToastKind::success, "Password changed successfully");
    if (completion) completion();
  });
}

// canSendForgotCode is not consulted: another call during a countdown starts it over. The
// countdown begins only when the request succeeds, so a refused one leaves the label as it was.
void LoginPageController::sendCode() {
  const std::string email = text(forgotEmailController);
  if (email.empty()) return toast(ToastKind::info, "Please enter email address");
  request->userSendCode(email, [this] {
    toast(ToastKind::success, "Send successfully");
    _startTimer();
  });
}

void LoginPageController::emailAuthSendCode(const std::string& sessionId, bool isLoading) {
  // Switched off before the request, so the link stays disabled while it is pending. A failure
  // switches it back on at once, a success only with the last tick of the countdown.
  canSendAuthCode.set(false);
  request->emailAuthSendCode(
      sessionId, [this](int, const std::string&) { canSendAuthCode.set(true); },
      [this, isLoading] {
        if (isLoading) toast(ToastKind::success, "Send successfully");
        _emailAuthSendCodeStartTimer();
      });
}

void LoginPageController::emailAuthLogin(const std::string& code, const std::string& sessionId, CodeFailure failure,
                                         Action success) {
  request->emailAuthLogin(code, sessionId, std::move(failure), std::move(success));
}

void LoginPageController::googleAuthLogin(const std::string& code, const std::string& sessionId, CodeFailure failure,
                                          Action success) {
  request->googleAuthLogin(code, sessionId, std::move(failure), std::move(success));
}

void LoginPageController::clearSession() {
  isLogin.set(false);
  if (const auto hooks = home()) hooks->setIpsNumber(0);
}

// The local session is cleared without waiting for the service. Only done waits, for the engine's
// answer, or runs at once when there is no engine. Just the login fields are emptied; the
// registration and reset forms keep their text.
void LoginPageController::logout(Action done) {
  if (request) request->logout();
  auto* stores = config();
  if (stores) stores->saveIsLogin(false);
  clearSession();
  if (stores) stores->saveLoginModel(std::nullopt);
  loginEmailController.set({});
  loginPasswordController.set({});
  loginModel.set(LoginModel{});
  if (const auto hooks = home()) hooks->freeAllPort();
  const auto plugin = engine();
  if (!plugin) {
    if (done) done();
    return;
  }
  plugin->clearUserInfo([done = std::move(done)](const MethodReply&) {
    if (done) done();
  });
}

void LoginPageController::resetSignedInState() {
  clearSession();
  loginModel.set(LoginModel{});
}

void LoginPageController::restoreStoredSession() {
  auto* stores = config();
  // Without the stored flag the stored model is not even read. A restored session sends nothing to
  // the engine or the home controller from here.
  if (!stores || !stores->getIsLogin()) return;
  const auto stored = stores->getLoginModel();
  if (!stored) {
    stores->saveIsLogin(false);
    return resetSignedInState();
  }
  loginModel.set(*stored);
  isLogin.set(true);
}

void LoginPageController::_startTimer() {
  // Raised again by the finished callback given to the countdown in the constructor.
  canSendForgotCode = false;
  forgotCountdown_.restart();
}

void LoginPageController::_emailAuthSendCodeStartTimer() { authCountdown_.restart(); }

}  // namespace app
