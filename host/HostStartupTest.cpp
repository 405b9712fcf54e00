// The executable's start-up path as main runs it (host shell, stores, service settings, the
// two controllers and the dialogs), offscreen, against the stand-in service on loopback.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include "Engine.h"
#include "EngineTokenFile.h"
#include "EntryPoints.h"
#include "HostShell.h"
#include "HostTestSupport.h"
#include "QuenbyVersion.h"
#include "StartupTestProfile.h"
#include "S5ProxyPlugin.h"
#include "common/DialogHost.h"
#include "common/OverlayLayer.h"
#include "http/HttpTestSupport.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/LoginPage.h"
#include "plugin/S5ProxyPlugin.h"
#include "utils/store/Config.h"

// Under LeakSanitizer: fontconfig keeps a cache allocation of its own for the life of the
// process (freed by no Qt call); it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace host {
namespace {

using namespace host::testing;

class HostStartupTest : public WidgetTest {
 protected:
  HostStartupTest() {
    // The engine's channel as the window registered it, with the engine's API on a free port
    // instead of the fixed one of a desktop run; every call is recorded.
    apiPort_ = freeLowPort();
    shell_.window().messenger()->setMethodCallHandler(
        app::kS5ProxyChannel, [this](const app::MethodCall& call, const app::MethodResult& result) {
          calls_.push_back(call);
          app::MethodCall changed = call;
          if (call.method == QLatin1String("start")) {
            changed.arguments[QStringLiteral("apiPort")] = QString::number(apiPort_);
          }
          engine_.handle(changed, result);
        });
  }

  // A previous run's sign-in at the stand-in service, with a port range of five.
  void storePreviousSignIn(int beginPort) {
    app::testing::RecordingUi ui;
    app::testing::RecordingHooks hooks;
    app::RequestRepository repository(ui, hooks, config());
    std::optional<app::LoginModel> model;
    repository.login("demo", "demo-pass-26", [&](const app::LoginModel& m) { model = m; });
    ASSERT_TRUE(app::testing::waitFor([&] { return model.has_value(); }));
    config().saveLoginModel(model);
    config().saveIsLogin(true);
    sandbox_.stores_->preferences().setText("BeginPort", std::to_string(beginPort));
    sandbox_.stores_->preferences().setText("EndPort", std::to_string(beginPort + 4));
    sandbox_.stores_->preferences().flush();
  }

  void startShell() {
    app::StartupError error;
    ASSERT_TRUE(shell_.start(profile_.options, error)) << error.reason.toStdString();
  }

  std::vector<app::MethodCall> callsOf(const QString& method) const {
    std::vector<app::MethodCall> found;
    for (const auto& call : calls_) {
      if (call.method == method) found.push_back(call);
    }
    return found;
  }
  app::Config& config() { return sandbox_.stores_->config(); }
  app::AlertViewModel& alerts() { return *shell_.registry().find<app::AlertViewModel>(); }
  bool loginDialogShown() {
    auto* page = alerts().loginPage();
    return page != nullptr && page->isVisible() && alerts().dialogHost().top() == page;
  }
  void saveScreenshot(const QString& name, const QImage& image) {
    const QString dir = QStringLiteral(QUENBY_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + "/" + name, "PNG"));
  }
  void saveScreenshot(const QString& name) { saveScreenshot(name, shell_.window().grab().toImage()); }
  app::OverlayLayer& overlay() { return shell_.root()->overlay(); }
  // Spins until done holds, noting whether an error toast was up at any turn on the way.
  template <class Done>
  bool spinWatchingToasts(Done done, bool& sawErrorToast, int milliseconds = 20000) {
    return app::testing::waitFor(
        [&] {
          if (overlay().toastShown() == app::ToastKind::error) {
            sawErrorToast = true;
            errorToastText = overlay().shownText();
          }
          return done();
        },
        milliseconds);
  }
  QString errorToastText;

  StartupTestProfile profile_;
  app::testing::SandboxFixture& sandbox_ = profile_.sandbox;
  S5ProxyPlugin engine_;
  int apiPort_ = 0;
  std::vector<app::MethodCall> calls_;
  // Last: the window and the controllers go before the engine plug-in and the stand-in.
  HostShell shell_;
};

TEST_F(HostStartupTest, AnEmptyProfileShowsTheLoginDialogOverTheMainWindowAndLeavesTheEngineAlone) {
  startShell();
  ASSERT_TRUE(app::testing::waitFor([&] { return loginDialogShown(); }));
  EXPECT_NE(dynamic_cast<app::LoginPage*>(alerts().dialogHost().top()), nullptr);
  EXPECT_EQ(alerts().dialogHost().count(), 1) << "one login dialog, however many requests asked for it";

  // The home controller's start-up ran against the service.
  const auto home = shell_.registry().find<app::HomePageController>();
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->initialized());
  EXPECT_TRUE(app::testing::waitFor([&] { return profile_.startupRequestsArrived(); }));
  EXPECT_FALSE(shell_.registry().find<app::LoginPageController>()->isLogin());
  EXPECT_FALSE(config().getIsLogin());
  EXPECT_TRUE(callsOf(QStringLiteral("start")).empty()) << "signed out: the engine is not started";
  EXPECT_FALSE(home->isProxyStarted());
  saveScreenshot("start-up-signed-out.png");
}

// A refused login's toast draws over the login dialog that sent it: the grabbed window shows
// the toast's panel where the dialog is, and the mask dims the rest of the dialog.
TEST_F(HostStartupTest, AWrongPasswordShowsItsMessageAboveTheLoginDialog) {
  startShell();
  ASSERT_TRUE(app::testing::waitFor([&] { return loginDialogShown(); }));
  ASSERT_TRUE(app::testing::waitFor([&] { return profile_.startupRequestsArrived(); }));
  bool toastBeforeLogin = false;
  spinWatchingToasts([] { return false; }, toastBeforeLogin, 300);
  EXPECT_FALSE(toastBeforeLogin) << "a signed-out start-up toasts nothing: " << errorToastText.toStdString();

  auto* page = dynamic_cast<app::LoginPage*>(alerts().loginPage());
  ASSERT_NE(page, nullptr);
  QTest::keyClicks(page->emailField(), QStringLiteral("demo@sandbox.test"));
  QTest::keyClicks(page->passwordField()->edit(), QStringLiteral("not-the-password"));
  QTest::mouseClick(page->loginButton(), Qt::LeftButton);
  ASSERT_TRUE(app::testing::waitFor([&] { return overlay().toastShown() == app::ToastKind::error; }));
  EXPECT_EQ(overlay().shownText(), "Incorrect email or password");
  ASSERT_TRUE(loginDialogShown()) << "the dialog stays open under the toast";

  QWidget& window = shell_.window();
  const QPoint middle = window.rect().center();
  EXPECT_EQ(window.childAt(middle), &overlay()) << "the toast layer is the topmost widget over the dialog";
  const QImage picture = window.grab().toImage();
  saveScreenshot("login-wrong-password-en.png", picture);
  // The toast's error icon lies on the vertical centre line above the middle, in its colour.
  bool iconSeen = false;
  for (int y = middle.y(); y > middle.y() - 120 && !iconSeen; --y) {
    const QColor c = picture.pixelColor(middle.x(), y);
    iconSeen = c.red() > 200 && c.green() < 110 && c.blue() < 110;
  }
  EXPECT_TRUE(iconSeen) << "the error icon is drawn over the dialog";
  // A corner of the white dialog box, away from the toast's panel, lies under the mask.
  const QRect box(page->mapTo(&window, QPoint(0, 0)), page->size());
  const QColor corner = picture.pixelColor(box.topLeft() + QPoint(16, 40));
  EXPECT_LT(corner.red(), 160) << "the dialog is dimmed by the toast's mask, not drawn over it";
}

TEST_F(HostStartupTest, TheDemoAccountSignsInThroughTheDialogWithItsEmailAddress) {
  startShell();
  ASSERT_TRUE(app::testing::waitFor([&] { return loginDialogShown(); }));
  auto* page = dynamic_cast<app::LoginPage*>(alerts().loginPage());
  ASSERT_NE(page, nullptr);
  QTest::keyClicks(page->emailField(), QStringLiteral("demo@sandbox.test"));
  QTest::keyClicks(page->passwordField()->edit(), QStringLiteral("demo-pass-26"));
  QTest::mouseClick(page->loginButton(), Qt::LeftButton);
  const auto login = shell_.registry().find<app::LoginPageController>();
  ASSERT_TRUE(app::testing::waitFor([&] { return login->isLogin(); }));
  EXPECT_TRUE(app::testing::waitFor([&] { return alerts().loginPage() == nullptr; })) << "the reply closes the dialog";
  ASSERT_TRUE(app::testing::waitFor([&] { return !callsOf(QStringLiteral("start")).empty(); }));
  EXPECT_EQ(callsOf(QStringLiteral("start")).front().arguments.value("username"), "demo");
  // The service learns the build that asks: the project's version name and build number.
  const auto logins = sandbox_.recordsOf("/v3/user/login");
  ASSERT_FALSE(logins.empty());
  EXPECT_EQ(logins.front().header("version"), QUENBY_BUILD_NUMBER);
  EXPECT_EQ(logins.front().header("build"), QUENBY_VERSION_NAME);
  EXPECT_EQ(QCoreApplication::applicationVersion(), QUENBY_VERSION_NAME);
}

TEST_F(HostStartupTest, AStoredSignInStartsTheEngineOnItsRangeAndSignsInAgain) {
  const int begin = freeLowRange(5);
  ASSERT_GT(begin, 0);
  storePreviousSignIn(begin);
  const QString tokenPath = sandbox_.home_.path() + "/engine-token";
  EngineTokenFile tokenFile(tokenPath);
  startShell();

  ASSERT_TRUE(app::testing::waitFor([&] { return !callsOf(QStringLiteral("start")).empty(); }));
  const auto start = callsOf(QStringLiteral("start")).front().arguments;
  EXPECT_EQ(start.value("startPort"), QString::number(begin));
  EXPECT_EQ(start.value("portNum"), "5");
  EXPECT_EQ(start.value("username"), "demo");
  EXPECT_EQ(start.value("password"), "demo-pass-26");
  EXPECT_EQ(start.value("loginDomain").toStdString(), sandbox_.base(sandbox::ApiServer::pc));
  EXPECT_EQ(start.value("resDomain").toStdString(), sandbox_.base(sandbox::ApiServer::resource));
  ASSERT_TRUE(app::testing::waitFor([&] { return ::engine::processEngine().apiPort() == apiPort_; }, 30000));
  // Scripts beside the application find the start's token in the file, readable by its owner only.
  ASSERT_TRUE(app::testing::waitFor([&] { return QFile::exists(tokenPath); }));
  QFile token(tokenPath);
  ASSERT_TRUE(token.open(QIODevice::ReadOnly));
  EXPECT_EQ(token.readAll().toStdString(), ::engine::processEngine().apiToken() + "\n");
  EXPECT_EQ(token.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);

  // The automatic sign-in completes: the engine gets the account again, "start" stays one.
  ASSERT_TRUE(app::testing::waitFor([&] { return !callsOf(QStringLiteral("Restart")).empty(); }));
  EXPECT_EQ(callsOf(QStringLiteral("Restart")).front().arguments.value("username"), "demo");
  EXPECT_EQ(callsOf(QStringLiteral("start")).size(), 1u);
  const auto login = shell_.registry().find<app::LoginPageController>();
  EXPECT_TRUE(login->isLogin());
  EXPECT_EQ(login->loginEmailController(), "demo");
  EXPECT_EQ(alerts().loginPage(), nullptr) << "no login dialog with a stored sign-in";
  EXPECT_TRUE(shell_.registry().find<app::HomePageController>()->isProxyStarted());
}

// The stand-in serves every path a signed-in start-up calls, so none of them shows an error.
TEST_F(HostStartupTest, AStoredSignInStartsWithoutAnErrorToast) {
  const int begin = freeLowRange(5);
  ASSERT_GT(begin, 0);
  storePreviousSignIn(begin);
  startShell();
  const std::vector<std::string> signedInPaths = {"/v3/user/login", "/v2/msg/notice_list", "/v3/user/get_ip",
                                                  "/api/get_tl"};
  bool sawErrorToast = false;
  ASSERT_TRUE(spinWatchingToasts(
      [&] {
        if (!profile_.startupRequestsArrived()) return false;
        for (const auto& path : signedInPaths) {
          if (sandbox_.recordsOf(path).empty()) return false;
        }
        return shell_.registry().find<app::LoginPageController>()->isLogin();
      },
      sawErrorToast));
  // Replies still on their way land within this.
  spinWatchingToasts([] { return false; }, sawErrorToast, 1000);
  EXPECT_FALSE(sawErrorToast) << errorToastText.toStdString();
  saveScreenshot("start-up-signed-in.png");
}

}  // namespace
}  // namespace host
