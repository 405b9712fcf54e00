#pragma once
// The signed-in session of the application and every sign-in operation: login, the second
// sign-in step, registration, the password reset and sign-out. It owns the sign-in dialogs'
// fields and the two code countdowns, so typed text and a running countdown survive closing
// a dialog.
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/BaseGetController.h"
#include "common/Observable.h"
#include "common/Toaster.h"
#include "pages/login/controller/CodeCountdown.h"
#include "pages/login/controller/CountdownClock.h"
#include "pages/login/controller/TextFieldController.h"
#include "pages/login/model/LoginModel.h"

namespace app {

class Config;
class HomeSessionHooks;
class S5ProxyPlugin;

class LoginPageController : public BaseGetController {
  Q_OBJECT
 public:
  using Action = std::function<void()>;
  using CodeFailure = std::function<void(int code, const std::string& message)>;

  // The stores, the engine channel, the home controller's hooks, the toasts and the
  // translations are found in the registry when an operation needs them.
  explicit LoginPageController(ObjectRegistry& registry, CountdownClockFactory clocks = makeTimerClock,
                               QObject* parent = nullptr);
  // Created and started, as the registry hands it out.
  static std::shared_ptr<LoginPageController> create(ObjectRegistry& registry);

  Observable<LoginModel> loginModel;
  Observable<bool> isLogin{false};
  Observable<bool> loginPasswordObscured{true};
  TextFieldController loginEmailController;
  TextFieldController loginPasswordController;
  Observable<QString> forgotCodeText;
  bool canSendForgotCode = true;
  Observable<QString> authCodeText;
  Observable<bool> canSendAuthCode{true};
  TextFieldController registerEmailController;
  TextFieldController registerPasswordController;
  TextFieldController registerConfirmController;
  TextFieldController registerInviteController;
  TextFieldController forgotEmailController;
  TextFieldController forgotCodeController;
  TextFieldController forgotPasswordController;
  TextFieldController forgotConfirmController;

  void login(Action success = {});
  // `register` in the service's vocabulary; the word is reserved in C++.
  void registerAccount(Action completion);
  void forgotPassword(Action completion);
  void sendCode();
  void emailAuthSendCode(const std::string& sessionId, bool isLoading = true);
  void emailAuthLogin(const std::string& code, const std::string& sessionId, CodeFailure failure, Action success);
  void googleAuthLogin(const std::string& code, const std::string& sessionId, CodeFailure failure, Action success);
  // done runs once the engine has answered "Stop".
  void logout(Action done = {});

  // The session as the login reply leaves it before a second step: signed out in memory (the
  // repository clears the stored flag and model itself).
  void resetSignedInState();
  // The stored session at start-up. A stored model that no longer reads counts as signed out,
  // and the stored flag is reset with it.
  void restoreStoredSession();

 private:
  void completeLogin(const LoginModel& model, const Action& success);
  void completeRegistration(const LoginModel& model, const Action& completion);
  void storeSession(const LoginModel& model);
  // false (and nothing sent) when the model lacks a user name or a readable password: the
  // engine is never given empty credentials.
  bool sendRestart(const LoginModel& model);
  void startProxyUnlessStarted(bool credentialsSent);
  void clearSession();
  void _startTimer();
  void _emailAuthSendCodeStartTimer();

  QString translated(std::string_view key) const;
  void toast(ToastKind kind, std::string_view key) const;
  Config* config();
  std::shared_ptr<HomeSessionHooks> home();
  std::shared_ptr<S5ProxyPlugin> engine();

  CodeCountdown forgotCountdown_;
  CodeCountdown authCountdown_;
};

}  // namespace app
