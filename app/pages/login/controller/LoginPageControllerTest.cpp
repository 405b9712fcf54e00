/*
 * Drives the controller against the sandbox service and compares the ordered records of engine
 * calls, home events, hook events, toasts and operate tokens. The fixture builds the sign-in world
 * and offers helpers to sign in, to script the login reply and to wait for answers that arrive
 * later. Countdowns move only when a test ticks a manual clock, so sixty seconds pass at once. Two
 * parameterised form suites and one for the second step run the same body over a table of cases.
 */
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <algorithm>

#include "pages/login/SignInTestSupport.h"
#include "utils/store/Config.h"

namespace app {
namespace {

using testing::waitFor;

// The repository's sign-in hooks as the dialogs would answer them, recorded.
struct ControllerHooks : testing::RecordingHooks {
  // Set only once start() has made the controller, so no reset may arrive before that.
  LoginPageController* controller = nullptr;
  // The completion that a dialog would call after an accepted code; the test calls it by hand with
  // pendingModel.
  LoginCallback pending;
  LoginModel pendingModel;
  // Recording alone would not be enough: the forwarded call is what clears the session in memory
  // and gives the home controller its "ips:0".
  void resetSignedInState() override {
    RecordingHooks::resetSignedInState();
    controller->resetSignedInState();
  }
  void showGoogleAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback) override {
    // The base gets the callback before it is moved into pending; the other way round it would
    // receive a moved-from one.
    RecordingHooks::showGoogleAuthenticatorPage(email, model, callback);
    pending = std::move(callback);
    pendingModel = model;
  }
  void showMailboxAuthenticatorPage(const std::string& email, const LoginModel& model, LoginCallback callback) override {
    RecordingHooks::showMailboxAuthenticatorPage(email, model, callback);
    pending = std::move(callback);
    pendingModel = model;
  }
};

class LoginPageControllerTest : public ::testing::Test {
 protected:
  LoginPageControllerTest() {
    // The lambda is called inside start(), after the controller exists, but the hooks get their
    // pointer to it only when start() has returned.
    world_.start(ui_, [this]() -> RepositoryHooks& { return hooks_; });
    hooks_.controller = &controller();
  }

  LoginPageController& controller() { return world_.controller(); }
  std::vector<std::string> engineMethods() const { return world_.engine_.methods(); }
  // Waits for at least count requests, so extra ones go unnoticed; sent() gives the exact number.
  bool arrived(const std::string& path, std::size_t count = 1) {
    return waitFor([&] { return world_.sandbox_.recordsOf(path).size() >= count; });
  }
  // Does not wait, so a result of 0 means something only after settle().
  std::size_t sent(const std::string& path) const { return world_.sandbox_.recordsOf(path).size(); }
  // Lets every queued reply and channel answer arrive.
  void settle() { waitFor([] { return false; }, 300); }

  // engineCalls is how many engine calls to wait for: two for "Restart" and "start", one when the
  // proxy already counts as started.
  void signInAsDemo(std::size_t engineCalls = 2) {
    controller().loginEmailController.set(QStringLiteral("demo"));
    controller().loginPasswordController.set(QStringLiteral("demo-pass-26"));
    controller().login();
    ASSERT_TRUE(waitFor([&] { return controller().isLogin() && world_.engine_.calls().size() >= engineCalls; }));
  }

  void scriptLogin(const boost::json::object& data) {
    sandbox::ScriptedReply reply;
    // Code 0 marks the reply as a success, so data is read as the login model; the refusal further
    // down uses 1.
    reply.code = 0;
    reply.msg = "ok";
    reply.data = data;
    world_.sandbox_.api().script("/v3/user/login", reply);
  }

  testing::SignInWorld world_;
  testing::RecordingUi ui_;
  ControllerHooks hooks_;
};

TEST_F(LoginPageControllerTest, LoginStoresTheSessionThenRestartsAndStartsTheEngine) {
  signInAsDemo();
  EXPECT_TRUE(world_.config().getIsLogin());
  const auto stored = world_.config().getLoginModel();
  ASSERT_TRUE(stored && stored->info);
  EXPECT_EQ(stored->info->username, "demo");
  EXPECT_EQ(controller().loginModel().session_id, stored->session_id);

  // The order matters: "Restart" brings the account that "start" then runs with.
  EXPECT_EQ(engineMethods(), (std::vector<std::string>{"Restart", "start"}));
  const MethodArguments& restart = world_.engine_.calls().front().arguments;
  // The engine gets the deciphered password, while the stored model keeps the enciphered one.
  EXPECT_EQ(restart.value("password"), "demo-pass-26");
  EXPECT_EQ(restart.value("username"), "demo");
  EXPECT_EQ(restart.value("session").toStdString(), stored->session_id.value_or("?"));
  EXPECT_EQ(world_.home_->events,
            (std::vector<std::string>{"importantNoticeShow", "transferTip:off", "startProxy", "updateUserData"}));
  EXPECT_EQ(world_.toaster_->events, (std::vector<std::string>{"loading", "dismiss"}));
  // The operate record travels in a request of its own, so it has to arrive before the tokens are
  // compared.
  EXPECT_TRUE(arrived("/log/operate"));
  EXPECT_EQ(world_.operateTokens(), (std::vector<std::string>{"login_ok"}));
  EXPECT_EQ(hooks_.events, (std::vector<std::string>{"close", "reminder"}));
}

TEST_F(LoginPageControllerTest, AnEngineStartedInThisRunOnlyGetsRestart) {
  // Makes isProxyStarted() true, so only one engine call is due and waiting for two would time
  // out.
  world_.home_->proxyStarted = true;
  signInAsDemo(1);
  // Gives an unwanted "start" time to show up before the exact comparison.
  settle();
  EXPECT_EQ(engineMethods(), (std::vector<std::string>{"Restart"}));
}

TEST_F(LoginPageControllerTest, EmptyFieldsAreStillSentAndTheRefusalCountsAsFailed) {
  controller().login();
  ASSERT_TRUE(arrived("/v3/user/login"));
  // The empty address really reaches the service, which proves that login() makes no check of its
  // own.
  EXPECT_EQ(world_.sandbox_.recordsOf("/v3/user/login").front().formValue("email"), "");
  ASSERT_TRUE(arrived("/log/operate"));
  EXPECT_EQ(world_.operateTokens(), (std::vector<std::string>{"login_failed"}));
  EXPECT_FALSE(controller().isLogin());
  EXPECT_TRUE(engineMethods().empty());
}

TEST_F(LoginPageControllerTest, APasswordThatDoesNotDecipherNeverReachesTheEngine) {
  auto data = testing::loginReplyNeeding(world_, "");
  // With is_open at 0 the reply signs in directly, so the test reaches the engine step without a
  // dialog.
  data["auth_info"].as_object()["is_open"] = 0;
  data["info"].as_object()["pwd"] = "not brindle text";
  scriptLogin(data);
  controller().login();
  ASSERT_TRUE(waitFor([&] { return controller().isLogin(); }));
  settle();
  // The failed decipher gives an empty password, sendRestart() returns false, and that holds back
  // "start" as well as "Restart".
  EXPECT_TRUE(engineMethods().empty());
  // The home steps still run, but "startProxy" is missing from between the tip and the update.
  EXPECT_EQ(world_.home_->events, (std::vector<std::string>{"importantNoticeShow", "transferTip:off", "updateUserData"}));
}

TEST_F(LoginPageControllerTest, AReplyWithoutTheStaticRechargePageStillSignsIn) {
  auto data = testing::loginReplyNeeding(world_, "");
  data["auth_info"].as_object()["is_open"] = 0;
  // Three pages are given and the static one is left out, so the model must read with that one
  // entry empty.
  data["pay_url"] = boost::json::object{{"isp", "https://sandbox.test/pay/isp"},
                                        {"agent", "https://sandbox.test/pay/agent"},
                                        {"flow", "https://sandbox.test/pay/flow"}};
  scriptLogin(data);
  controller().login();
  ASSERT_TRUE(waitFor([&] { return controller().isLogin(); }));
  EXPECT_TRUE(world_.config().getIsLogin());
  const auto stored = world_.config().getLoginModel();
  ASSERT_TRUE(stored && stored->pay_url);
  EXPECT_EQ(stored->pay_url->isp, "https://sandbox.test/pay/isp");
  EXPECT_FALSE(stored->pay_url->static_.has_value());
  // A model that failed to parse would show this toast through the repository's user interface,
  // not through the toaster.
  EXPECT_EQ(std::count(ui_.events.begin(), ui_.events.end(), "toast:Data parsing error!"), 0);
}

struct SecondStepCase {
  const char* name;
  const char* cate;
  bool withInfo;
  // The page that opens and the address it is given, joined by a colon; the address is empty when
  // the reply has no info.
  std::string hookEvent;
  std::vector<std::string> engineAfterPass;  // no user name: the engine is not given empty credentials
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// its raw bytes.
void PrintTo(const SecondStepCase& c, std::ostream* os) { *os << c.name; }

class SecondStepTest : public LoginPageControllerTest, public ::testing::WithParamInterface<SecondStepCase> {};

TEST_P(SecondStepTest, AReplyNeedingASecondStepLeavesTheUserSignedOutUntilItPasses) {
  const auto& c = GetParam();
  // The flag starts out true, so finding it false later proves that the reply cleared it.
  world_.config().saveIsLogin(true);
  scriptLogin(testing::loginReplyNeeding(world_, c.cate, c.withInfo));
  controller().login();
  // "close" is recorded first, so the wait goes on until a later hook has followed it.
  ASSERT_TRUE(waitFor([&] { return !hooks_.events.empty() && hooks_.events.back() != "close"; }));
  EXPECT_EQ(hooks_.events, (std::vector<std::string>{"close", "reset", c.hookEvent}));
  EXPECT_FALSE(world_.config().getIsLogin());
  EXPECT_FALSE(world_.config().getLoginModel());
  EXPECT_FALSE(controller().isLogin());
  // This one event comes from clearSession(), reached through the forwarded reset; none of the
  // completion's home steps has run yet.
  EXPECT_EQ(world_.home_->events, (std::vector<std::string>{"ips:0"}));
  settle();
  EXPECT_TRUE(engineMethods().empty());

  // The passed check runs the completion with the waiting model; no "login_ok" follows.
  hooks_.pending(hooks_.pendingModel);
  // No wait is needed here: the completion stores the session before it returns.
  EXPECT_TRUE(controller().isLogin());
  EXPECT_TRUE(world_.config().getIsLogin());
  settle();
  EXPECT_EQ(engineMethods(), c.engineAfterPass);
  EXPECT_EQ(sent("/log/operate"), 0u);
}

// The case without info shows both effects of a missing user: the page opens with an empty address
// ("google:"), and after the check passes the user is signed in but the engine hears nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, SecondStepTest,
    ::testing::Values(
        SecondStepCase{"authenticatorApp", "google_auth", true, "google:demo@sandbox.test", {"Restart", "start"}},
        SecondStepCase{"authenticatorAppWithoutInfo", "google_auth", false, "google:", {}},
        SecondStepCase{"emailedCode", "email", true, "mailbox:demo@sandbox.test", {"Restart", "start"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginPageControllerTest, ASecondStepThatIsNotOpenSignsInDirectly) {
  auto data = testing::loginReplyNeeding(world_, "email");
  // The kind is still "email", so this shows that is_open alone decides: no page opens and no
  // "reset" is recorded.
  data["auth_info"].as_object()["is_open"] = 0;
  scriptLogin(data);
  controller().login();
  ASSERT_TRUE(waitFor([&] { return controller().isLogin(); }));
  EXPECT_EQ(hooks_.events, (std::vector<std::string>{"close", "reminder"}));
}

// Shared by both forms: registration reads three fields, the password reset four, so the tables
// must fill that many.
struct FormCase {
  const char* name;
  std::vector<const char*> fields;  // in the order of the form's controllers
  std::string toast;                // "" when the request goes out
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class RegisterChecksTest : public LoginPageControllerTest, public ::testing::WithParamInterface<FormCase> {};

// The invite field stays empty in each case, because it is optional. A case with no expected toast
// must send the request; the others must show exactly one toast and send nothing.
TEST_P(RegisterChecksTest, ChecksRunInOrderAndStopTheRequest) {
  const auto& c = GetParam();
  controller().registerEmailController.set(QString::fromUtf8(c.fields[0]));
  controller().registerPasswordController.set(QString::fromUtf8(c.fields[1]));
  controller().registerConfirmController.set(QString::fromUtf8(c.fields[2]));
  controller().registerAccount({});
  if (c.toast.empty()) {
    ASSERT_TRUE(arrived("/v2/user/register"));
    const auto record = world_.sandbox_.recordsOf("/v2/user/register").front();
    // Both passwords arrive as typed, even when they differ.
    EXPECT_EQ(record.formValue("password"), c.fields[1]);
    EXPECT_EQ(record.formValue("re_password"), c.fields[2]);
    EXPECT_TRUE(world_.toaster_->toasts().empty());
    return;
  }
  // A request that slipped through would be recorded by now, so the count of 0 can be relied on.
  settle();
  EXPECT_EQ(world_.toaster_->toasts(), (std::vector<std::string>{c.toast}));
  EXPECT_EQ(sent("/v2/user/register"), 0u);
}

// Each case leaves the field under test empty and fills the ones before it. "allEmpty" shows that
// the first check wins, and "noPassword" has a confirmation so that only the password check can
// fire.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterChecksTest,
    ::testing::Values(FormCase{"allEmpty", {"", "", ""}, "info:Please enter email address"},
                      FormCase{"noPassword", {"a@b.c", "", "x"}, "info:Please enter password"},
                      FormCase{"noConfirmation", {"a@b.c", "secret!1", ""}, "info:Please enter confirmPassword"},
                      FormCase{"differentPasswordsAreSent", {"a@b.c", "secret!1", "other!2"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class ResetChecksTest : public LoginPageControllerTest, public ::testing::WithParamInterface<FormCase> {};

// Works like the registration checks, with the code tested between the address and the password.
TEST_P(ResetChecksTest, ChecksRunInOrderAndStopTheRequest) {
  const auto& c = GetParam();
  controller().forgotEmailController.set(QString::fromUtf8(c.fields[0]));
  controller().forgotCodeController.set(QString::fromUtf8(c.fields[1]));
  controller().forgotPasswordController.set(QString::fromUtf8(c.fields[2]));
  controller().forgotConfirmController.set(QString::fromUtf8(c.fields[3]));
  controller().forgotPassword({});
  if (c.toast.empty()) {
    ASSERT_TRUE(arrived("/v2/user/forget"));
    return;
  }
  settle();
  EXPECT_EQ(world_.toaster_->toasts(), (std::vector<std::string>{c.toast}));
  EXPECT_EQ(sent("/v2/user/forget"), 0u);
}

// "complete" gives "p" and "q" as the two passwords and still expects the request, since the form
// does not compare them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResetChecksTest,
    ::testing::Values(FormCase{"allEmpty", {"", "", "", ""}, "info:Please enter email address"},
                      FormCase{"noCode", {"a@b.c", "", "p", "p"}, "info:Please enter code"},
                      FormCase{"noPassword", {"a@b.c", "123456", "", "p"}, "info:Please enter password"},
                      FormCase{"noConfirmation", {"a@b.c", "123456", "p", ""}, "info:Please enter confirmPassword"},
                      FormCase{"complete", {"a@b.c", "123456", "p", "q"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginPageControllerTest, RegistrationSignsInAndClosesBeforeTheHomeSteps) {
  controller().registerEmailController.set(QStringLiteral("demo"));
  controller().registerPasswordController.set(QStringLiteral("secret!1"));
  controller().registerConfirmController.set(QStringLiteral("secret!1"));
  std::vector<std::string> order;
  // Copies the home events seen so far behind its own entry. If a home step had run earlier, order
  // would hold more than "completion".
  controller().registerAccount([&] {
    order.push_back("completion");
    order.insert(order.end(), world_.home_->events.begin(), world_.home_->events.end());
  });
  // isLogin turns true before the engine is called, so the wait covers both engine calls too.
  ASSERT_TRUE(waitFor([&] { return controller().isLogin() && engineMethods().size() >= 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"completion"}));
  EXPECT_EQ(world_.home_->events, (std::vector<std::string>{"importantNoticeShow", "startProxy", "updateUserData"}));
  EXPECT_EQ(engineMethods(), (std::vector<std::string>{"Restart", "start"}));
  EXPECT_TRUE(world_.config().getIsLogin());
  ASSERT_TRUE(arrived("/log/operate"));
  EXPECT_EQ(world_.operateTokens(), (std::vector<std::string>{"login_ok"}));
}

TEST_F(LoginPageControllerTest, ASuccessfulResetLeavesTheUserSignedOut) {
  controller().forgotEmailController.set(QStringLiteral("demo"));
  controller().forgotCodeController.set(QStringLiteral("123456"));
  controller().forgotPasswordController.set(QStringLiteral("secret!1"));
  controller().forgotConfirmController.set(QStringLiteral("secret!1"));
  bool completed = false;
  controller().forgotPassword([&] { completed = true; });
  ASSERT_TRUE(waitFor([&] { return completed; }));
  EXPECT_EQ(world_.toaster_->toasts(), (std::vector<std::string>{"success:Password changed successfully"}));
  // The reset reply carries a session that the controller ignores, so neither the memory nor the
  // store may hold one.
  EXPECT_FALSE(controller().isLogin());
  EXPECT_FALSE(world_.config().getLoginModel());
  ASSERT_TRUE(arrived("/log/operate"));
  // The operate record of a reset is the same "login_ok" as that of a login, although nobody is
  // signed in.
  EXPECT_EQ(world_.operateTokens(), (std::vector<std::string>{"login_ok"}));
}

// Every label the countdown showed, in order.
std::vector<std::string> labelsOf(Observable<QString>& label, std::vector<std::string>& into) {
  // The watcher writes through a reference, so into must live as long as the label can change. It
  // hears changes only, not the text already shown; the returned vector is just a copy.
  label.watch([&into](const QString& text) { into.push_back(text.toStdString()); });
  return into;
}

// Gives 61 entries: "60s" down to "1s", then the resting text.
std::vector<std::string> countdownLabels(const std::string& last) {
  std::vector<std::string> labels;
  for (int second = 60; second >= 1; --second) labels.push_back(std::to_string(second) + "s");
  labels.push_back(last);
  return labels;
}

TEST_F(LoginPageControllerTest, TheResetCodeCountsDownFromSixtyThenOffersSendAgain) {
  // The address is still empty, so this first send must stop at the toast, with no request and the
  // label unchanged.
  controller().sendCode();
  settle();
  EXPECT_EQ(world_.toaster_->toasts(), (std::vector<std::string>{"info:Please enter email address"}));
  EXPECT_EQ(sent("/v2/user/send_code"), 0u);
  EXPECT_EQ(controller().forgotCodeText(), "send");

  std::vector<std::string> labels;
  labelsOf(controller().forgotCodeText, labels);
  controller().forgotEmailController.set(QStringLiteral("demo@sandbox.test"));
  controller().sendCode();
  ASSERT_TRUE(waitFor([&] { return !labels.empty(); }));
  EXPECT_EQ(world_.toaster_->toasts().back(), "success:Send successfully");
  EXPECT_FALSE(controller().canSendForgotCode);
  // The restart itself wrote "60s"; 59 ticks write "59s" to "1s" and the 60th writes "send", 61
  // labels in all.
  for (int tick = 0; tick < 60; ++tick) world_.clocks_.forgot().tick();
  EXPECT_EQ(labels, countdownLabels("send"));
  EXPECT_TRUE(controller().canSendForgotCode);
  EXPECT_FALSE(world_.clocks_.forgot().running());
}

TEST_F(LoginPageControllerTest, ASecondSendRestartsTheOneCountdown) {
  controller().forgotEmailController.set(QStringLiteral("demo@sandbox.test"));
  controller().sendCode();
  ASSERT_TRUE(waitFor([&] { return controller().forgotCodeText() == "60s"; }));
  // Ten ticks take the counter from 60 to 50, so a return to "60s" can only come from the second
  // send.
  for (int tick = 0; tick < 10; ++tick) world_.clocks_.forgot().tick();
  EXPECT_EQ(controller().forgotCodeText(), "50s");
  controller().sendCode();
  ASSERT_TRUE(waitFor([&] { return controller().forgotCodeText() == "60s"; }));
  // Both clocks date from the controller's constructor, one for each countdown.
  EXPECT_EQ(world_.clocks_.made.size(), 2u) << "no further timer";
  std::vector<std::string> labels;
  labelsOf(controller().forgotCodeText, labels);
  // Ten ticks more than the countdown needs: the clock drops its callback at the 60th, so the rest
  // must add no label.
  for (int tick = 0; tick < 70; ++tick) world_.clocks_.forgot().tick();
  std::vector<std::string> expected = countdownLabels("send");
  expected.erase(expected.begin());  // "60s" was shown before the watch
  EXPECT_EQ(labels, expected);
}

TEST_F(LoginPageControllerTest, TheTwoStepCodeDisablesItsLinkAndCountsDown) {
  std::vector<std::string> labels;
  labelsOf(controller().authCodeText, labels);
  // With isLoading false the code is sent without a success toast, as when the dialog opens.
  controller().emailAuthSendCode("pending-session-7", false);
  // Checked before the reply can be handled, so it is the call itself that disables the link.
  EXPECT_FALSE(controller().canSendAuthCode());
  ASSERT_TRUE(waitFor([&] { return !labels.empty(); }));
  EXPECT_EQ(world_.sandbox_.recordsOf("/v2/user/send_check").front().formValue("session_id"), "pending-session-7");
  EXPECT_TRUE(world_.toaster_->toasts().empty()) << "no success toast when opening";
  for (int tick = 0; tick < 60; ++tick) world_.clocks_.auth().tick();
  // The resting text here differs from the "send" the label had at the start.
  EXPECT_EQ(labels, countdownLabels("Click to send again"));
  EXPECT_TRUE(controller().canSendAuthCode());
}

TEST_F(LoginPageControllerTest, AFailedTwoStepCodeRequestReenablesTheLink) {
  sandbox::ScriptedReply refused;
  // A code other than 0 makes the repository call the failure callback, which switches the link on
  // again.
  refused.code = 1;
  refused.msg = "Too many codes";
  world_.sandbox_.api().script("/v2/user/send_check", refused);
  controller().emailAuthSendCode("pending-session-7");
  EXPECT_FALSE(controller().canSendAuthCode());
  ASSERT_TRUE(waitFor([&] { return controller().canSendAuthCode(); }));
  // Still the constructor's text: the countdown never ran, so "Click to send again" was never
  // written.
  EXPECT_EQ(controller().authCodeText(), "send");
  EXPECT_FALSE(world_.clocks_.auth().running());
}

TEST_F(LoginPageControllerTest, LogoutClearsTheSessionAndTheLoginFormThenStopsTheEngine) {
  signInAsDemo();
  controller().registerEmailController.set(QStringLiteral("kept@sandbox.test"));
  controller().forgotCodeController.set(QStringLiteral("123456"));
  // Drops the events of the sign-in, so the later comparison sees those of the sign-out alone.
  world_.home_->events.clear();
  bool done = false;
  controller().logout([&] { done = true; });
  // These checks come before the wait on purpose: the session must be gone as soon as logout()
  // returns, whatever the service and the engine answer later.
  EXPECT_FALSE(world_.config().getIsLogin());
  EXPECT_FALSE(world_.config().getLoginModel());
  EXPECT_FALSE(controller().isLogin());
  EXPECT_FALSE(controller().loginModel().session_id);
  EXPECT_TRUE(controller().loginEmailController().isEmpty());
  EXPECT_TRUE(controller().loginPasswordController().isEmpty());
  // Only the login form is emptied; text typed into the other two forms survives.
  EXPECT_EQ(controller().registerEmailController(), "kept@sandbox.test");
  EXPECT_EQ(controller().forgotCodeController(), "123456");
  EXPECT_EQ(world_.home_->events, (std::vector<std::string>{"ips:0", "freeAllPort"}));
  ASSERT_TRUE(waitFor([&] { return done; }));
  // The engine had recorded this call before done ran, since done waits for its answer.
  EXPECT_EQ(engineMethods().back(), "Stop");
  EXPECT_TRUE(arrived("/v3/user/logout"));
}

TEST_F(LoginPageControllerTest, AStoredModelThatNoLongerReadsCountsAsSignedOut) {
  world_.config().saveIsLogin(true);
  // The text breaks off before its closing brace, so it is not valid JSON and no model can be read
  // from it.
  world_.config().preferences().setText("LoginModel", "{\"info\": 7");
  controller().restoreStoredSession();
  EXPECT_FALSE(controller().isLogin());
  EXPECT_FALSE(world_.config().getIsLogin());

  LoginModel stored;
  // A session id alone is enough to restore: info may be missing, because the engine is not
  // contacted here.
  stored.session_id = "stored-session";
  world_.config().saveLoginModel(stored);
  world_.config().saveIsLogin(true);
  controller().restoreStoredSession();
  EXPECT_TRUE(controller().isLogin());
  EXPECT_EQ(controller().loginModel().session_id, "stored-session");
}

}  // namespace
}  // namespace app
