/*
 * Runs a host shell's start-up inside the test process and checks the window, the language, the
 * reasons for a refused start, the overlay and the shutdown. The fixture builds a test profile,
 * whose sandbox records the requests that reach it, and an unstarted shell beside it. A test first
 * writes its preferences, environment variables or scripted replies and only then starts the
 * shell, because the start is what takes them in. Afterwards the objects to check come from the
 * shell's registry or its root object. Environment variables belong to the whole process, so a
 * test that sets one removes it again.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "HostShell.h"
#include "HostTestSupport.h"
#include "StartFailureDialog.h"
#include "StartupTestProfile.h"
#include "common/DialogHost.h"
#include "common/OverlayLayer.h"
#include "common/StartupStores.h"
#include "common/Toaster.h"
#include "http/HttpTestSupport.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "plugin/S5ProxyPlugin.h"
#include "utils/ClipboardUtil.h"
#include "utils/TestApplication.h"
#include "utils/store/PreferencesStore.h"

// Under LeakSanitizer: fontconfig keeps a cache allocation of its own for the life of the
// process (freed by no Qt call); it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace host {
namespace {

using namespace host::testing;

class HostShellTest : public WidgetTest {
 protected:
  // A failed ASSERT leaves only this helper; the test body that called it runs on.
  void startShell() {
    app::StartupError error;
    ASSERT_TRUE(shell_.start(options_, error)) << error.reason.toStdString();
    ASSERT_NE(shell_.root(), nullptr);
  }
  // The error of a start that must fail before anything is sent anywhere (no login form, no
  // session header) and before the window shows.
  app::StartupError refusedStartOf(HostShell& shell) {
    app::StartupError error;
    EXPECT_FALSE(shell.start(options_, error));
    EXPECT_EQ(shell.root(), nullptr);
    EXPECT_FALSE(shell.window().isVisible());
    // The condition stays false, so this waits out the full 200 ms: a request that the refused
    // start had queued gets time to arrive before the records are checked.
    app::testing::waitFor([] { return false; }, 200);
    EXPECT_TRUE(profile_.sandbox.api().records().empty());
    return error;
  }
  // For tests that need one start only; those that change the language or the options between
  // starts pass a shell of their own to refusedStartOf.
  std::string refusedStart() { return refusedStartOf(shell_).reason.toStdString(); }
  // Through the profile's own store, saved before the shell reads the file.
  app::PreferencesStore& preferences() { return profile_.sandbox.stores_->preferences(); }
  // The code goes into the JSON text unescaped: "vi" is stored as
  // {"img":"","name":"","code":"vi","url":""}. It must therefore hold no quotes or backslashes.
  void storeLanguage(const char* code) {
    preferences().setText("LanguageModel", std::string(R"({"img":"","name":"","code":")") + code + R"(","url":""})");
    preferences().flush();
  }
  // Saved beside the tests for review.
  void saveScreenshot(const QString& name) {
    const QString dir = QStringLiteral(QUENBY_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QString path = dir + "/" + name;
    ASSERT_TRUE(shell_.window().grab().save(path, "PNG")) << path.toStdString();
    // Read back from disk, so the check covers the written file. An image's size counts device
    // pixels, so it equals the window's 1250 by 810 only at a device pixel ratio of 1.
    const QImage image(path);
    EXPECT_EQ(image.size(), QSize(1250, 810));
  }

  // The order matters: options_ refers into profile_, and shell_, declared last, is destroyed
  // first, while the profile and its sandbox still exist.
  StartupTestProfile profile_;
  app::StartupOptions& options_ = profile_.options;
  HostShell shell_;
};

TEST_F(HostShellTest, AnEmptyStoreStartsInEnglishInACentredWindowOf1250By810) {
  auto& window = shell_.window();
  EXPECT_TRUE(window.messenger()->hasHandler("s5_proxy_plugin")) << "channels exist before the window shows";
  EXPECT_TRUE(window.messenger()->hasHandler("s5_openfile_plugin"));
  EXPECT_FALSE(window.isVisible());
  // Set before the start, so that the normal window state checked below has to come from the
  // start-up itself.
  window.setWindowState(Qt::WindowFullScreen);
  startShell();

  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowState(), Qt::WindowNoState);
  EXPECT_EQ(window.size(), QSize(1250, 810));
  EXPECT_EQ(window.minimumSize(), QSize(1250, 810));
  const QRect screen = window.screen()->availableGeometry();
  // Rounding may move the centre slightly: one pixel off both across and down adds up to 2 and
  // still passes.
  EXPECT_LE((window.geometry().center() - screen.center()).manhattanLength(), 2) << "centred";
  window.resize(800, 600);
  EXPECT_EQ(window.size(), QSize(1250, 810)) << "never smaller than the minimum";

  EXPECT_EQ(shell_.root()->currentLocale(), "en");
  // The English text equals its key, and an unknown key comes back unchanged, so this line alone
  // would not show that English was chosen; the locale check above does.
  EXPECT_EQ(shell_.root()->translated("Start Driver"), "Start Driver");
  EXPECT_EQ(shell_.root()->translated("no such key"), "no such key");
  EXPECT_EQ(window.windowTitle(), "Quenby S5 Proxy");
  EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
  EXPECT_FALSE(QDir(options_.autostartDir).exists()) << "launch at login is only prepared";
  EXPECT_NE(shell_.registry().find<app::S5ProxyPlugin>(), nullptr);
  saveScreenshot("main-window.png");
}

TEST_F(HostShellTest, AStoredVietnameseLanguageStartsInVietnamese) {
  storeLanguage("vi");
  startShell();
  EXPECT_EQ(shell_.root()->currentLocale(), "vi");
  // Here the text differs from its key, so a missing translation cannot pass as a found one.
  EXPECT_EQ(shell_.root()->translated("Start Driver"), QStringLiteral("Khởi động trình điều khiển"));
  EXPECT_EQ(shell_.root()->translated("no such key"), "no such key");

  QString changedTo;
  QObject::connect(shell_.root(), &app::MyApp::localeChanged, [&changedTo](const QString& l) { changedTo = l; });
  shell_.root()->setLocale("en");
  // No event loop turn lies between the call and this check: the signal has to arrive while
  // setLocale runs.
  EXPECT_EQ(changedTo, "en");
  EXPECT_EQ(shell_.root()->translated("Start Driver"), "Start Driver");
}

TEST_F(HostShellTest, AChangeOfTheSystemLanguagesIsFollowedOnlyWhenNoLanguageWasChosen) {
  const auto systemChanged = [] {
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the counts can be checked straight after the call.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  };
  storeLanguage("vi");
  startShell();
  int redraws = 0;
  QObject::connect(shell_.root(), &app::MyApp::localeChanged, [&redraws](const QString&) { ++redraws; });
  systemChanged();
  EXPECT_EQ(shell_.root()->currentLocale(), "vi");
  EXPECT_EQ(redraws, 0);

  // Without a chosen language (the choice removed) the system's languages count again.
  shell_.registry().find<app::StartupStores>()->preferences().remove("LanguageModel");
  systemChanged();
  EXPECT_EQ(redraws, 1);
  // Which language comes next depends on the machine that runs the test, so only the move away
  // from the stored one is checked.
  EXPECT_NE(shell_.root()->currentLocale(), "vi");
}

TEST_F(HostShellTest, APlainHttpServiceHostInThePreferencesIsRefusedAtStart) {
  preferences().setText("service/pc_host", "http://pc.example.com");
  preferences().flush();
  EXPECT_EQ(refusedStart(),
            "the service address \"http://pc.example.com\" (service/pc_host or QUENBY_PC_HOST) must be https; "
            "plain http is accepted only for loopback");
}

TEST_F(HostShellTest, APlainHttpServiceHostInTheEnvironmentIsRefusedAtStart) {
  // The environment counts where the preferences name no host.
  preferences().remove("service/resource_host2");
  preferences().flush();
  qputenv("QUENBY_RESOURCE_HOST2", "http://203.0.113.7:8080");
  const std::string error = refusedStart();
  // Removed before the check, so that the variable is gone whatever the check finds.
  qunsetenv("QUENBY_RESOURCE_HOST2");
  EXPECT_NE(error.find("\"http://203.0.113.7:8080\" (service/resource_host2 or QUENBY_RESOURCE_HOST2)"),
            std::string::npos)
      << error;
}

// Started from the menu, a refused start has no terminal: a dialog in the start language says
// why, and the English reason stays for standard error.
TEST_F(HostShellTest, ARefusedServiceAddressIsExplainedInADialogInTheStartLanguage) {
  preferences().remove("service/resource_host");
  qputenv("QUENBY_RESOURCE_HOST", "http://example.com");
  const QString file = options_.stores.preferences;
  const struct {
    const char* language;
    QString title;
    QString text;
  } cases[] = {
      {"en", "Quenby S5 Proxy cannot start",
       "The service address http://example.com must use https: plain http is accepted only for addresses of this "
       "computer. Change resource_host in the [service] section of " + file +
           ", or the environment variable QUENBY_RESOURCE_HOST."},
      {"vi", "Không thể khởi động Quenby S5 Proxy",
       "Địa chỉ dịch vụ http://example.com phải dùng https: http thường chỉ được chấp nhận cho địa chỉ của chính máy "
       "tính này. Hãy sửa resource_host trong mục [service] của " + file +
           ", hoặc biến môi trường QUENBY_RESOURCE_HOST."},
      {"zh-tw", "Quenby S5 Proxy 無法啟動",
       "服務位址 http://example.com 必須使用 https：只有本機的位址才接受純 http。請修改 " + file +
           " 中 [service] 區段的 resource_host，或環境變數 QUENBY_RESOURCE_HOST。"},
  };
  // Each language gets a fresh shell, as the language is taken in at the start; the fixture's own
  // shell stays unstarted. The loop body uses EXPECT, which does not return, so a failing case
  // still reaches the qunsetenv below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    storeLanguage(c.language);
    HostShell shell;
    const app::StartupError error = refusedStartOf(shell);
    EXPECT_EQ(error.reason.toStdString(),
              "the service address \"http://example.com\" (service/resource_host or QUENBY_RESOURCE_HOST) must be "
              "https; plain http is accepted only for loopback");
    // The dialog is built from the error alone, so the error has to carry the start language along
    // with the English reason.
    const auto dialog = startFailureDialog(error);
    EXPECT_EQ(dialog->icon(), QMessageBox::Critical);
    EXPECT_EQ(dialog->windowTitle().toStdString(), c.title.toStdString());
    EXPECT_EQ(dialog->text().toStdString(), c.text.toStdString());
    // show() returns at once, where exec() would wait for somebody to close the dialog.
    dialog->show();
    const QString dir = QStringLiteral(QUENBY_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(dialog->grab().save(dir + "/start-refused-" + c.language + ".png", "PNG"));
  }
  qunsetenv("QUENBY_RESOURCE_HOST");
}

TEST_F(HostShellTest, ASettingsFileThatCannotBeOpenedIsExplainedInADialog) {
  // /dev/null is a device and not a directory, so nothing can be created beneath it, whatever
  // rights the test runs with.
  options_.stores.preferences = "/dev/null/quenby-s5-proxy/preferences.ini";
  HostShell shell;
  const app::StartupError error = refusedStartOf(shell);
  EXPECT_EQ(error.reason.toStdString(), "the preferences store cannot be opened");
  const auto dialog = startFailureDialog(error);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Quenby S5 Proxy cannot start");
  EXPECT_EQ(dialog->text().toStdString(),
            "The settings file /dev/null/quenby-s5-proxy/preferences.ini cannot be opened.");
}

TEST_F(HostShellTest, TheOverlayCoversTheWindowAndTakesEveryClick) {
  // The stand-in refuses a line list without an account; its error toast would put the layer
  // up in the middle of this test. An empty list answers instead.
  sandbox::ScriptedReply noLines;
  noLines.code = 0;
  noLines.data = boost::json::array{};
  profile_.sandbox.api().script("/api/v2/get_line_list", noLines);
  startShell();
  // Signed out, the start-up opened the login dialog; the page is reached once it is closed.
  auto& dialogs = shell_.registry().find<app::AlertViewModel>()->dialogHost();
  app::OverlayLayer& overlay = shell_.root()->overlay();
  // Waits for the layer to go down as well, since a mask left from the start-up would take the
  // first click.
  ASSERT_TRUE(spinUntil([&] { return profile_.startupRequestsArrived() && !overlay.isVisible(); }));
  ASSERT_EQ(dialogs.count(), 1);
  dialogs.pop();
  auto* page = new QWidget;
  auto* button = new QPushButton("under", page);
  button->setGeometry(600, 380, 80, 40);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  shell_.root()->setHomePage(page);
  // Lets pending layout and show events run, so that the position computed next is the final one.
  QApplication::processEvents();
  // For an 80 by 40 button rect().center() is (39, 19), as a QRect's right edge is its left plus
  // width minus one. The click below needs that point in window coordinates.
  const QPoint onButton = button->mapTo(&shell_.window(), button->rect().center());
  // Sent to the native window and not to the button, so Qt itself looks up the widget under the
  // point; a click sent to the button directly would pass the overlay by.
  QTest::mouseClick(shell_.window().windowHandle(), Qt::LeftButton, {}, onButton);
  ASSERT_EQ(clicks, 1) << "the page takes clicks while nothing is up";

  const auto toaster = shell_.registry().find<app::Toaster>();
  ASSERT_NE(toaster, nullptr);
  toaster->showLoading("Loading...");
  EXPECT_TRUE(overlay.isVisible());
  EXPECT_EQ(overlay.geometry(), shell_.root()->rect());
  QTest::mouseClick(shell_.window().windowHandle(), Qt::LeftButton, {}, onButton);
  EXPECT_EQ(clicks, 1) << "the mask takes the click";
  EXPECT_TRUE(overlay.loadingShown()) << "a click does not dismiss it";
  saveScreenshot("main-window-loading.png");

  toaster->showToast(app::ToastKind::success, "Copied");
  // The toast takes the place of the loading mask in the same layer, so dismissing the loading
  // afterwards must not take the toast down with it.
  EXPECT_FALSE(overlay.loadingShown());
  EXPECT_EQ(overlay.toastShown(), app::ToastKind::success);
  saveScreenshot("main-window-toast.png");
  toaster->dismissLoading();
  EXPECT_TRUE(overlay.isVisible()) << "the toast stays for its two seconds";
}

TEST_F(HostShellTest, ClosingTheWindowEndsTheApplication) {
  startShell();
  // Queued with a zero delay, so the close happens inside exec() below, where ending the loop has
  // an effect.
  QTimer::singleShot(0, &shell_.window(), &QWidget::close);
  // Only a failsafe against a hang; the close ends the loop on the first turns.
  QTimer::singleShot(60000, [] { QCoreApplication::exit(2); });
  // 0 is the ordinary quit after the last window closed; the failsafe would give 2.
  EXPECT_EQ(QApplication::exec(), 0);
}

// Uses no fixture, so it makes the application object itself before touching the clipboard. The
// first text gives the clipboard a known content that the empty one must leave in place.
TEST(ClipboardUtil, AnEmptyTextLeavesTheClipboardAlone) {
  app::testApplication<QApplication>();
  app::ClipboardUtil::setData("first");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "first");
  app::ClipboardUtil::setData("");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "first");
}

}  // namespace
}  // namespace host
