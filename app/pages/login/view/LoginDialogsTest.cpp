/*
 * Drives the sign-in dialogs through real widgets against a sandbox server and a recorded engine,
 * and checks what the user would see and what was sent. Each test builds a fresh fixture: the
 * world makes the controller, the alert view model opens dialogs in a host over one window, and
 * the tests find their page as the host's top dialog. Replies come later, so tests wait for a
 * state before they check it. Two parameterised suites feed the input filters and the password
 * rules.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include "common/DialogHost.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/SignInTestSupport.h"
#include "pages/login/view/ForgotPasswordPage.h"
#include "pages/login/view/GoogleAuthenticatorPage.h"
#include "pages/login/view/GoogleAuthenticatorReminderAlert.h"
#include "pages/login/view/LoginPage.h"
#include "pages/login/view/RegisterPage.h"
#include "pages/login/view/SignInRepositoryHooks.h"
#include "utils/TestApplication.h"
#include "utils/TestTyping.h"
#include "utils/store/Config.h"

namespace app {
namespace {

using testing::typeText;
using testing::waitFor;

// Text committed by an input method, as ideographs usually arrive.
void composeText(QWidget* widget, const QString& text) {
  // A commit event carries finished text without key events, so it reaches the field by another
  // way than typed keys.
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(widget, &commit);
}

// The widgets need their application before the sandbox world makes a core one.
struct WidgetApplication {
  WidgetApplication() { testApplication<QApplication>(); }
};

// The home controller's list hooks do not matter to the sign-in dialogs.
struct DialogHooks : SignInRepositoryHooks {
  using SignInRepositoryHooks::SignInRepositoryHooks;
  void setLineListLoading(bool) override {}
  void clearLineList() override {}
  void setTodayListLoading(bool) override {}
  void clearTodayList() override {}
  void setFavoriteListLoading(bool) override {}
  void clearFavoriteList() override {}
};

// The reply envelope's effects as the main window answers them.
struct DialogRequestUi : RequestUi {
  // Plain pointers to objects the fixture owns. They are set in its constructor, and controller
  // only after the world has started, so isSignedIn() and logout() must not be called before that.
  AlertViewModel* alerts = nullptr;
  LoginPageController* controller = nullptr;
  testing::RecordingToaster* toaster = nullptr;
  int logouts = 0;
  void showLoading() override { toaster->showLoading({}); }
  void dismissLoading() override { toaster->dismissLoading(); }
  void showErrorToast(const std::string& message) override {
    toaster->showToast(ToastKind::error, QString::fromStdString(message));
  }
  void showLoginPage() override { alerts->showLoginPage(); }
  void showAccountException() override {}
  bool isSignedIn() const override { return controller->isLogin(); }
  void logout() override {
    ++logouts;
    controller->logout();
  }
};

// WidgetApplication is a base and not a member because bases are built before members: the
// application exists before window_ and world_ are made.
class LoginDialogsTest : public ::testing::Test, private WidgetApplication {
 protected:
  LoginDialogsTest() : host_(&window_), alerts_(host_, world_.registry_, QStringLiteral("help@quenby.test")) {
    window_.resize(1250, 810);
    ui_.alerts = &alerts_;
    ui_.toaster = world_.toaster_.get();
    // The hooks need the controller, which the world makes, so they are handed over as a factory
    // that the world calls. hooks_ keeps them alive for the fixture's life.
    world_.start(ui_, [this]() -> RepositoryHooks& {
      hooks_ = std::make_unique<DialogHooks>(world_.controller(), alerts_);
      return *hooks_;
    });
    ui_.controller = &world_.controller();
    window_.show();
  }

 public:
  // These openers are public because the lambdas of the filter cases, which are not members, call
  // them through a fixture reference.
  LoginPage* login() {
    alerts_.showLoginPage();
    return topAs<LoginPage>();
  }
  RegisterPage* registration() {
    alerts_.showRegisterPage();
    return topAs<RegisterPage>();
  }
  ForgotPasswordPage* reset() {
    alerts_.showForgotPasswordPage();
    return topAs<ForgotPasswordPage>();
  }

 protected:

  LoginPageController& controller() { return world_.controller(); }
  template <class Page>
  Page* topAs() const {
    // Null when the top dialog is of another type, so a test can both find its page and prove
    // which one is up.
    return dynamic_cast<Page*>(host_.top());
  }
  std::size_t sent(const std::string& path) const { return world_.sandbox_.recordsOf(path).size(); }
  bool arrived(const std::string& path, std::size_t count = 1) {
    return waitFor([&] { return sent(path) >= count; });
  }
  // The condition never holds, so this waits out the whole limit of 300. It is used before checks
  // that something did not happen, to give a late request or reply its chance.
  void settle() { waitFor([] { return false; }, 300); }
  // Makes the next sign-in need a second step: google_auth leads to the authenticator page in mode
  // 1, email to the one in mode 2.
  void scriptLogin(const std::string& cate) {
    sandbox::ScriptedReply reply;
    reply.code = 0;
    reply.data = testing::loginReplyNeeding(world_, cate);
    world_.sandbox_.api().script("/v3/user/login", reply);
  }
  LoginPage* typeIntoLoginDialog() {
    alerts_.showLoginPage();
    auto* page = topAs<LoginPage>();
    // Null is passed on so that the calling test fails on its own assertion and does not crash
    // here.
    if (!page) return nullptr;
    QTest::keyClicks(page->emailField(), QStringLiteral("demo"));
    QTest::keyClicks(page->passwordField()->edit(), QStringLiteral("demo-pass-26"));
    return page;
  }
  std::vector<std::string> engineMethods() const { return world_.engine_.methods(); }

  // The order matters: host_ takes window_, and alerts_ takes host_ and the world's registry, so
  // each is declared after what it uses and is destroyed before it.
  testing::SignInWorld world_;
  DialogRequestUi ui_;
  std::unique_ptr<DialogHooks> hooks_;
  QWidget window_;
  DialogHost host_;
  AlertViewModel alerts_;
};

TEST_F(LoginDialogsTest, TheLoginDialogSignsTheUserIn) {
  LoginPage* page = typeIntoLoginDialog();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(host_.isDialogOpen());
  EXPECT_EQ(page->size(), QSize(400, 354));
  QTest::mouseClick(page->loginButton(), Qt::LeftButton);
  // The sign-in and the two engine calls are awaited together, as the engine may start after the
  // state has changed.
  ASSERT_TRUE(waitFor([&] { return controller().isLogin() && engineMethods().size() >= 2; }));
  EXPECT_EQ(engineMethods(), (std::vector<std::string>{"Restart", "start"}));
  EXPECT_TRUE(world_.config().getIsLogin());
  ASSERT_TRUE(world_.config().getLoginModel());
  // The login dialog is gone; the reminder (a plain dialog) is up.
  EXPECT_EQ(alerts_.loginPage(), nullptr);
  EXPECT_NE(topAs<GoogleAuthenticatorReminderAlert>(), nullptr);
  EXPECT_EQ(host_.count(), 1);
  // One dialog is up and yet the flag is false: it follows the sign-in family, not the count.
  EXPECT_FALSE(host_.isDialogOpen());
}

TEST_F(LoginDialogsTest, TheLoginReplyClosesTheLoginDialogEvenUnderAPlainOne) {
  LoginPage* page = typeIntoLoginDialog();
  ASSERT_NE(page, nullptr);
  auto* plain = new QWidget;
  plain->setFixedSize(200, 100);
  host_.push(plain, DialogOptions{});
  world_.config().saveNoRemindGoogleAuthenticator();
  page->loginButton()->click();
  ASSERT_TRUE(waitFor([&] { return controller().isLogin(); }));
  EXPECT_EQ(host_.dialogs(), (std::vector<QWidget*>{plain}));
}

TEST_F(LoginDialogsTest, AnAuthenticatorCodeIsCheckedOnTheSixthDigit) {
  scriptLogin("google_auth");
  LoginPage* page = typeIntoLoginDialog();
  ASSERT_NE(page, nullptr);
  page->loginButton()->click();
  ASSERT_TRUE(waitFor([&] { return topAs<GoogleAuthenticatorPage>() != nullptr; }));
  auto* twoStep = topAs<GoogleAuthenticatorPage>();
  EXPECT_EQ(twoStep->mode(), 1);
  EXPECT_EQ(twoStep->resendLink(), nullptr);
  EXPECT_EQ(twoStep->width(), 440);
  EXPECT_TRUE(host_.isDialogOpen());
  EXPECT_EQ(host_.count(), 1) << "the login dialog closed first";
  EXPECT_FALSE(controller().isLogin());

  // Five digits leave the input incomplete, so no check starts by itself and the button gives the
  // hint instead.
  QTest::keyClicks(twoStep->codeInput(), QStringLiteral("12345"));
  twoStep->loginButton()->click();
  settle();
  EXPECT_EQ(world_.toaster_->toasts().back(), "info:Please enter the 6-digit code");
  EXPECT_EQ(sent("/v2/user/auth_login"), 0u);
  EXPECT_EQ(sent("/v2/user/send_check"), 0u);

  // A barrier click does not close the two-step dialog.
  QTest::mouseClick(host_.top()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(topAs<GoogleAuthenticatorPage>(), twoStep);

  // The sixth digit alone starts the check; the login button is not pressed again. The session
  // sent is the one of the scripted login reply.
  QTest::keyClick(twoStep->codeInput(), Qt::Key_6);
  ASSERT_TRUE(arrived("/v2/user/auth_login"));
  const auto check = world_.sandbox_.recordsOf("/v2/user/auth_login").front();
  EXPECT_EQ(check.formValue("code"), "123456");
  EXPECT_EQ(check.formValue("session"), "pending-session-7");
  ASSERT_TRUE(waitFor([&] { return controller().isLogin() && host_.count() == 0; }));
  ASSERT_TRUE(waitFor([&] { return engineMethods().size() >= 2; }));
  EXPECT_EQ(engineMethods(), (std::vector<std::string>{"Restart", "start"}));
  settle();
  EXPECT_TRUE(world_.operateTokens().empty()) << "no login_ok after the second step";
}

TEST_F(LoginDialogsTest, TheEmailModeSendsItsCodeOnceWhenItOpens) {
  scriptLogin("email");
  LoginPage* page = typeIntoLoginDialog();
  ASSERT_NE(page, nullptr);
  page->loginButton()->click();
  ASSERT_TRUE(waitFor([&] { return topAs<GoogleAuthenticatorPage>() != nullptr; }));
  auto* twoStep = topAs<GoogleAuthenticatorPage>();
  EXPECT_EQ(twoStep->mode(), 2);
  ASSERT_NE(twoStep->resendLink(), nullptr);
  EXPECT_FALSE(controller().canSendAuthCode()) << "grey from the opening";
  ASSERT_TRUE(waitFor([&] { return twoStep->resendLink()->text() == "60s"; }));
  twoStep->resendLink()->click();  // during the countdown: nothing
  settle();
  // One request comes from the opening and none from the click, which fell in the countdown.
  EXPECT_EQ(sent("/v2/user/send_check"), 1u);
  EXPECT_EQ(world_.sandbox_.recordsOf("/v2/user/send_check").front().formValue("session_id"), "pending-session-7");

  QTest::keyClicks(twoStep->codeInput(), QStringLiteral("654321"));
  ASSERT_TRUE(arrived("/v2/user/auth_email"));
  EXPECT_EQ(world_.sandbox_.recordsOf("/v2/user/auth_email").front().formValue("code"), "654321");
  ASSERT_TRUE(waitFor([&] { return controller().isLogin() && host_.count() == 0; }));
}

TEST_F(LoginDialogsTest, RepeatedCode2000RepliesOpenOneLoginDialogAndSignOutOnce) {
  // With the reminder off, no dialog is left after the sign-in, so a count of 0 can be awaited and
  // the later count of 1 is the new login dialog.
  world_.config().saveNoRemindGoogleAuthenticator();
  LoginPage* page = typeIntoLoginDialog();
  ASSERT_NE(page, nullptr);
  page->loginButton()->click();
  ASSERT_TRUE(waitFor([&] { return controller().isLogin() && host_.count() == 0; }));

  sandbox::ScriptedReply expired;
  expired.code = 2000;
  expired.msg = "Please sign in again";
  world_.sandbox_.api().script("/v3/user/get_ip", expired);
  // Two requests go out without waiting, so both are answered with code 2000. One of them signs
  // out and opens the dialog; the other must add neither.
  world_.repository_->getIpsNumberRequest(false, {});
  world_.repository_->getIpsNumberRequest(false, {});
  ASSERT_TRUE(arrived("/v3/user/get_ip", 2));
  ASSERT_TRUE(waitFor([&] { return ui_.logouts == 1 && engineMethods().back() == "Stop"; }));
  settle();
  EXPECT_EQ(host_.count(), 1);
  EXPECT_NE(topAs<LoginPage>(), nullptr);
  EXPECT_EQ(ui_.logouts, 1);
  const auto methods = engineMethods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "Stop"), 1);
  EXPECT_FALSE(world_.config().getIsLogin());
}

TEST_F(LoginDialogsTest, TheTrackedFlagKeepsTheSignInFamilyFromStacking) {
  auto* plain = new QWidget;
  host_.push(plain, DialogOptions{});
  EXPECT_FALSE(host_.isDialogOpen());
  alerts_.showLoginPage();  // over a plain dialog it opens on top
  ASSERT_NE(topAs<LoginPage>(), nullptr);
  EXPECT_TRUE(host_.isDialogOpen());

  // All five openers are refused while the login dialog is open, so the count stays at 2: the
  // plain dialog and the login dialog.
  alerts_.showLoginPage();
  alerts_.showRegisterPage();
  alerts_.showForgotPasswordPage();
  alerts_.showGoogleAuthenticatorPage("a@b.c", LoginModel{}, {});
  alerts_.showMailboxAuthenticatorPage("a@b.c", LoginModel{}, {});
  EXPECT_EQ(host_.count(), 2);

  auto* second = new QWidget;
  host_.push(second, DialogOptions{});
  EXPECT_TRUE(host_.isDialogOpen()) << "a plain dialog leaves the flag as it was";
  EXPECT_TRUE(host_.pop());
  EXPECT_TRUE(host_.isDialogOpen()) << "the login dialog is on top again";

  // "Forgot" closes the login dialog first, so the reset dialog opens.
  topAs<LoginPage>()->forgotLink()->click();
  EXPECT_NE(topAs<ForgotPasswordPage>(), nullptr);
  EXPECT_EQ(host_.count(), 2);
  // A press outside the box closes it like the barrier.
  QTest::mouseClick(host_.top(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(host_.top(), plain);
  EXPECT_FALSE(host_.isDialogOpen());
}

// Keys, paste and input method reach a line edit by different ways, and the filter has to catch
// all three.
enum class Entry { typed, pasted, composed };

// A case is made before its fixture exists, so field is a function that opens the dialog and
// returns the line edit once the test runs. name becomes part of the test name, so it must be
// unique and hold letters and digits only.
struct FilterCase {
  const char* name;
  std::function<QLineEdit*(LoginDialogsTest&)> field;
  Entry entry;
  QString input;
  QString expected;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

// LoginDialogsTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring a second Test base.
class InputFilterTest : public LoginDialogsTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(InputFilterTest, TheFieldKeepsOnlyWhatItsFilterAllows) {
  const auto& c = GetParam();
  QLineEdit* edit = c.field(*this);
  ASSERT_NE(edit, nullptr);
  switch (c.entry) {
    case Entry::typed:
      typeText(edit, c.input);
      break;
    case Entry::pasted:
      QGuiApplication::clipboard()->setText(c.input);
      QTest::keySequence(edit, QKeySequence::Paste);
      break;
    case Entry::composed:
      composeText(edit, c.input);
      break;
  }
  EXPECT_EQ(edit->text(), c.expected);
}

const QString kIdeographs = QString::fromUtf8("中文");
const QString kSpecials = QStringLiteral("!#$%&*()_+-=[]{};");
// The circumflex, grave and backslash are not in the list of specials but lie between A and z in
// ASCII, so the filter keeps them. The ~ that the case adds comes after z and is dropped.
const QString kMoreSpecials = QStringLiteral("':|,.<>/?@\"^`\\");

// The login password gets 2 + 24 = 26 characters and keeps them, as only the new-password fields
// stop at 20: there 21 typed or 25 pasted give 20. The accent case loses its two spaces and the
// accented letter, which leaves abcd.
INSTANTIATE_TEST_SUITE_P(
    Fields, InputFilterTest,
    ::testing::Values(
        FilterCase{"loginEmailTyped", [](auto& t) { return t.login()->emailField(); }, Entry::typed, "ab" + kIdeographs + "c@d",
                   "abc@d"},
        FilterCase{"loginEmailComposed", [](auto& t) { return t.login()->emailField(); }, Entry::composed,
                   "a" + kIdeographs, "a"},
        FilterCase{"loginEmailPasted", [](auto& t) { return t.login()->emailField(); }, Entry::pasted, "x" + kIdeographs + "y", "xy"},
        FilterCase{"loginPasswordHasNoLimit", [](auto& t) { return t.login()->passwordField()->edit(); }, Entry::typed,
                   "p" + kIdeographs + "w" + QString(24, 'a'), "pw" + QString(24, 'a')},
        FilterCase{"registerEmailTyped", [](auto& t) { return t.registration()->emailField(); }, Entry::typed,
                   kIdeographs + "me", "me"},
        FilterCase{"inviteTyped", [](auto& t) { return t.registration()->inviteField(); }, Entry::typed, "IN" + kIdeographs + "V",
                   "INV"},
        FilterCase{"passwordDropsSpaceAndAccent", [](auto& t) { return t.registration()->passwordRow()->field()->edit(); },
                   Entry::typed, QString::fromUtf8("ab cé d"), "abcd"},
        FilterCase{"passwordStopsAtTwenty", [](auto& t) { return t.registration()->passwordRow()->field()->edit(); },
                   Entry::typed, QString(21, 'k'), QString(20, 'k')},
        FilterCase{"passwordPasteIsCutAtTwenty", [](auto& t) { return t.registration()->confirmField()->edit(); }, Entry::pasted,
                   QString(25, 'z'), QString(20, 'z')},
        FilterCase{"passwordSpecials", [](auto& t) { return t.registration()->passwordRow()->field()->edit(); }, Entry::typed,
                   kSpecials, kSpecials},
        FilterCase{"passwordMoreSpecials", [](auto& t) { return t.reset()->passwordRow()->field()->edit(); }, Entry::typed,
                   kMoreSpecials + "~", kMoreSpecials},
        FilterCase{"passwordIdeographsPasted", [](auto& t) { return t.reset()->confirmField()->edit(); }, Entry::pasted,
                   "ok" + kIdeographs + "1", "ok1"},
        FilterCase{"resetCodeDigitsOnly", [](auto& t) { return t.reset()->codeField(); }, Entry::typed, "12ab3" + kIdeographs + "4",
                   "1234"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginDialogsTest, TheCodeCellsTakeDigitsOnlyAndHonourBackspaceAndPaste) {
  alerts_.showGoogleAuthenticatorPage("a@b.c", LoginModel{}, {});
  auto* twoStep = topAs<GoogleAuthenticatorPage>();
  ASSERT_NE(twoStep, nullptr);
  CodeInput* input = twoStep->codeInput();
  QString completed;
  QObject::connect(input, &CodeInput::completed, [&](const QString& code) { completed = code; });
  typeText(input, QStringLiteral("1a2") + kIdeographs + "3");
  composeText(input, QStringLiteral("4"));
  QTest::keyClick(input, Qt::Key_Backspace);
  // The paste holds the digits 9, 8, 7, 6 and 5. The expected 129876 takes four of them after the
  // 1 and 2, and the 5 finds no free cell.
  QGuiApplication::clipboard()->setText(QStringLiteral("9x8 7-6-5"));
  QTest::keySequence(input, QKeySequence::Paste);
  EXPECT_EQ(completed, "129876");
}

struct RuleCase {
  const char* name;
  QString password;
  bool lengthOk, hasLetter, hasSpecial;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class PasswordRulesTest : public LoginDialogsTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(PasswordRulesTest, EachEditColoursTheRulePanel) {
  const auto& c = GetParam();
  alerts_.showRegisterPage();
  auto* page = topAs<RegisterPage>();
  ASSERT_NE(page, nullptr);
  QTest::keyClicks(page->passwordRow()->field()->edit(), c.password);
  PasswordRulePanel* panel = page->rulePanel();
  // The panel's rows are in the order length, letter, special; all three must pass for rulesMet().
  EXPECT_EQ(panel->rulePassedShown(0), c.lengthOk);
  EXPECT_EQ(panel->rulePassedShown(1), c.hasLetter);
  EXPECT_EQ(panel->rulePassedShown(2), c.hasSpecial);
  EXPECT_EQ(page->rules().rulesMet(), c.lengthOk && c.hasLetter && c.hasSpecial);
}

// Length passes at six characters and fails at three. A circumflex can be typed but is neither
// letter nor special, so six of them pass on length alone. In "_____1" the underscore is a special
// and the digit is no letter.
INSTANTIATE_TEST_SUITE_P(Passwords, PasswordRulesTest,
                         ::testing::Values(RuleCase{"sixSmallLetters", "abcdef", true, true, false},
                                           RuleCase{"withExclamationMark", "abcdef!", true, true, true},
                                           RuleCase{"sixCircumflexes", "^^^^^^", true, false, false},
                                           RuleCase{"backslashAndGraveDoNotCount", "abc\\`de", true, true, false},
                                           RuleCase{"atSignCounts", "ab@", false, true, true},
                                           RuleCase{"underscoreCounts", "_____1", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginDialogsTest, TheRulePanelAndMarkFollowTheFocus) {
  window_.activateWindow();
  // Focus changes reach a widget only in an active window, so the test cannot go on without it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_, 2000));
  alerts_.showRegisterPage();
  auto* page = topAs<RegisterPage>();
  ASSERT_NE(page, nullptr);
  QLineEdit* password = page->passwordRow()->field()->edit();
  EXPECT_FALSE(page->rulePanel()->isVisible());
  password->setFocus();
  ASSERT_TRUE(waitFor([&] { return page->rules().passwordFocused(); }));
  EXPECT_TRUE(page->rulePanel()->isVisible());
  // The place follows from the fixture's window of 1250 by 810 and the centred box, so a new
  // window size changes these numbers.
  EXPECT_EQ(page->rulePanel()->pos(), QPoint(834, 260));
  QTest::keyClicks(password, QStringLiteral("abcdef"));
  // Six letters pass on length and letter but lack a special, so the mark is the failed one until
  // the ! is typed.
  EXPECT_EQ(page->passwordRow()->markShown(), "images/login/passwordNotPass.png");
  QTest::keyClicks(password, QStringLiteral("!"));
  EXPECT_EQ(page->passwordRow()->markShown(), "images/login/passwordPass.png");
  page->emailField()->setFocus();
  ASSERT_TRUE(waitFor([&] { return !page->rules().passwordFocused(); }));
  EXPECT_FALSE(page->rulePanel()->isVisible());
  EXPECT_TRUE(page->passwordRow()->markShown().isEmpty());
}

// Where each dialog's pieces land in its box: every field as wide as the e-mail field, at its
// full height and inside the box with its mark; the last line at the bottom margin, with no
// empty band below it. In the languages with the longest and the tallest texts too.
TEST_F(LoginDialogsTest, TheFieldsShareOneWidthAndTheFormFillsItsBox) {
  struct Layout {
    const char* dialog;
    QWidget* box;
    std::vector<QWidget*> fields;
    QWidget* mark;  // null: none
    QWidget* lastLine;
  };
  const auto layoutOf = [this](const std::string& dialog) -> Layout {
    // An open dialog of the family would keep the next one from opening, so the host is emptied
    // first.
    while (host_.pop()) {
    }
    if (dialog == "login") {
      auto* page = login();
      return {"login", page, {page->emailField(), page->passwordField()}, nullptr, page->registerLink()};
    }
    if (dialog == "register") {
      auto* page = registration();
      return {"register",
              page->box(),
              {page->emailField(), page->passwordRow()->field(), page->confirmField(), page->inviteField()},
              page->passwordRow()->mark(),
              page->loginLink()};
    }
    auto* page = reset();
    return {"reset",
            page->box(),
            {page->emailField(), page->codeField()->parentWidget(), page->passwordRow()->field(), page->confirmField()},
            page->passwordRow()->mark(),
            page->backLink()};
  };
  for (const char* locale : {"en", "zh-tw", "th", "ru"}) {
    // The language is set before the dialogs are opened, so that they are built with its texts.
    world_.translations_->setCurrentLocale(locale);
    for (const char* dialog : {"login", "register", "reset"}) {
      const Layout layout = layoutOf(dialog);
      SCOPED_TRACE(std::string(locale) + " " + layout.dialog);
      ASSERT_NE(layout.box, nullptr);
      QApplication::processEvents();
      const QRect box = layout.box->rect();
      const auto inBox = [&](QWidget* widget) { return QRect(widget->mapTo(layout.box, QPoint(0, 0)), widget->size()); };
      // With -1 even a field at the very top passes. bottom() is the last row inside a rectangle:
      // a field at 0 with height 44 ends at 43, and the next may start at 44.
      int previousBottom = -1;
      for (QWidget* field : layout.fields) {
        const QRect place = inBox(field);
        EXPECT_EQ(place.width(), layout.fields.front()->width()) << field->metaObject()->className();
        EXPECT_EQ(place.height(), 44);
        // The visible region leaves out what a parent cuts off, so it equals the whole field only
        // if nothing is clipped.
        EXPECT_EQ(field->visibleRegion().boundingRect(), field->rect()) << "a cut field loses its lower border";
        EXPECT_TRUE(box.contains(place)) << place.y() << "+" << place.height();
        EXPECT_GT(place.top(), previousBottom) << "fields overlap";
        previousBottom = place.bottom();
      }
      if (layout.mark) {
        EXPECT_TRUE(box.contains(inBox(layout.mark))) << "the mark stands inside the box";
      }
      const QRect last = inBox(layout.lastLine);
      EXPECT_TRUE(box.contains(last));
      // As bottom() is the last row inside, 34 allows 33 free rows: in a box 354 high the last
      // line must end at 320 or lower down.
      EXPECT_LE(box.height() - last.bottom(), 34) << "an empty band below the form";
    }
  }
  world_.translations_->setCurrentLocale("en");
}

// Pictures of the four dialogs in two languages, for review.
TEST_F(LoginDialogsTest, ScreenshotsOfTheFourDialogs) {
  const QString directory = QStringLiteral(QUENBY_SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(directory));
  window_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_, 2000));
  // A light page behind the barrier, as the main window has.
  QPalette page = window_.palette();
  page.setColor(QPalette::Window, QColor(0xEE, 0xF2, 0xF8));
  window_.setPalette(page);
  window_.setAutoFillBackground(true);
  for (const char* locale : {"en", "zh-tw"}) {
    // The register password lives in the controller and outlasts its dialog, so text typed in the
    // first language is cleared before the second.
    controller().registerPasswordController.set({});
    world_.translations_->setCurrentLocale(locale);
    // This text is also held by the controller, so it is set after the locale has changed, in the
    // new language.
    world_.controller().forgotCodeText.set(world_.translations_->tr("send").c_str());
    // Saves the whole window under a name such as login-en.png, then closes every dialog, as an
    // open one would keep the next from showing.
    const auto shoot = [&](const char* name) {
      QApplication::processEvents();
      const QString path = QStringLiteral("%1/%2-%3.png").arg(directory, QLatin1String(name), QLatin1String(locale));
      EXPECT_TRUE(window_.grab().save(path)) << path.toStdString();
      while (host_.pop()) {
      }
    };
    alerts_.showLoginPage();
    shoot("login");
    alerts_.showRegisterPage();
    auto* registration = topAs<RegisterPage>();
    // Focus brings up the rule panel, and abcdef meets two of the three rules, so the picture
    // shows both passed and failed ones.
    registration->passwordRow()->field()->edit()->setFocus();
    QTest::keyClicks(registration->passwordRow()->field()->edit(), QStringLiteral("abcdef"));
    shoot("register");
    alerts_.showForgotPasswordPage();
    shoot("forgot-password");
    LoginModel pending;
    pending.session_id = "pending-session-7";
    alerts_.showMailboxAuthenticatorPage("demo@sandbox.test", pending, {});
    shoot("two-step-email");
    alerts_.showGoogleAuthenticatorPage("demo@sandbox.test", pending, {});
    shoot("two-step-app");
  }
}

}  // namespace
}  // namespace app
