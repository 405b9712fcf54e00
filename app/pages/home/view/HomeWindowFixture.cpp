#include "pages/home/view/HomeWindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "Engine.h"
#include "http/HttpTestSupport.h"
#include "http/RequestRepository.h"
#include "pages/home/view/ShownTextCheck.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"

namespace app::testing {
namespace {

using host::testing::spinUntil;

}  // namespace

int HomeWindowFixture::freeLowRange(int count) { return host::testing::freeLowRange(count); }

HomeWindowFixture::HomeWindowFixture(const std::string& exitAddress) : profile_(exitAddress) {
  // Away from where the port ranges are sought (20000 and up), so that a test's range around
  // the API port never takes in the ports the engine already listens on.
  apiPort_ = host::testing::freeLowRange(1, 31000 + static_cast<int>(QCoreApplication::applicationPid() % 900));
  auto& messenger = *shell_.window().messenger();
  messenger.setMethodCallHandler(kS5ProxyChannel, [this](const MethodCall& call, const MethodResult& result) {
    engineCalls_.push_back(call);
    MethodCall changed = call;
    // The engine's API on a free port instead of the fixed one of a desktop run.
    if (call.method == QLatin1String("start")) changed.arguments[QStringLiteral("apiPort")] = QString::number(apiPort_);
    engine_.handle(changed, result);
  });
  messenger.setMethodCallHandler(QStringLiteral("s5_openfile_plugin"),
                                 [this](const MethodCall& call, const MethodResult& result) {
                                   opened_.push_back(call.arguments.value(QStringLiteral("filePath")));
                                   result.success(QString());
                                 });
  // The first-run guides and the reminder after each sign-in are their own steps' subjects.
  config().saveFirstGuide();
  config().saveNoRemindGoogleAuthenticator();
  config().saveIsFirstInstallation();
}

void HomeWindowFixture::storeSignIn(const std::string& user, const std::string& password) {
  RecordingUi ui;
  RecordingHooks hooks;
  RequestRepository repository(ui, hooks, config());
  std::optional<LoginModel> model;
  repository.login(user, password, [&](const LoginModel& m) { model = m; });
  ASSERT_TRUE(waitFor([&] { return model.has_value(); }));
  config().saveLoginModel(model);
  config().saveIsLogin(true);
  const int begin = freeLowRange(3);
  ASSERT_GT(begin, 0);
  sandbox_.stores_->preferences().setText("BeginPort", std::to_string(begin));
  sandbox_.stores_->preferences().setText("EndPort", std::to_string(begin + 2));
}

void HomeWindowFixture::storeLanguage(const std::string& code) {
  locale_ = code;
  sandbox_.stores_->preferences().setText("LanguageModel", R"({"img":"","name":"","code":")" + code + R"(","url":""})");
}

void HomeWindowFixture::startShell() {
  // The shell opens the same file with a store of its own.
  sandbox_.stores_->preferences().flush();
  app::StartupError error;
  ASSERT_TRUE(shell_.start(profile_.options, error)) << error.reason.toStdString();
}

void HomeWindowFixture::start() {
  startShell();
  if (!config().getIsLogin()) return;
  ASSERT_TRUE(waitFor([&] {
    const bool addressKnown = home().localIp() != "----" || home().showMainlandTip();
    return login().isLogin() && home().ipsNumber() > 0 && addressKnown;
  }, 30000)) << "signed in " << login().isLogin() << ", balance " << home().ipsNumber() << ", local IP "
             << home().localIp();
  // The notice card of the sandbox's unread notice arrives with the start-up too, asked for
  // once by the start-up and once more by the stored session's sign-in; a test that counts
  // the list's requests starts after both.
  ASSERT_TRUE(waitFor([&] { return sent("/v2/msg/notice_list") >= 2 && !overlay().loadingShown(); }));
}

void HomeWindowFixture::enterStaticMode() {
  ASSERT_TRUE(waitFor([&] { return home().showImportantNotice(); }));
  home().showImportantNotice.set(false);
  click(topBar().tab(2));
  ASSERT_TRUE(waitFor([&] { return dialogs().count() == 1; }));
  clickOutside();
}

HomeRouteStack& HomeWindowFixture::routes() {
  auto* found = shell_.root()->findChild<HomeRouteStack*>();
  EXPECT_NE(found, nullptr);
  return *found;
}

void HomeWindowFixture::click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void HomeWindowFixture::clickOutside() {
  QWidget* barrier = dialogs().childAt(5, 5);
  ASSERT_NE(barrier, nullptr) << "no dialog open";
  QTest::mouseClick(barrier, Qt::LeftButton, Qt::NoModifier, barrier->mapFrom(&dialogs(), QPoint(5, 5)));
}

void HomeWindowFixture::clickOnScreen(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  // A toast or the loading ring stands over everything and would take the click.
  ASSERT_TRUE(waitFor([&] { return !overlay().isVisible(); }));
  QWindow* handle = widget->window()->windowHandle();
  ASSERT_NE(handle, nullptr);
  const QPoint at = handle->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
  QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
}

void HomeWindowFixture::pressEscape() {
  QWidget* focused = QApplication::focusWidget();
  QTest::keyClick(focused ? focused : &window(), Qt::Key_Escape);
}

void HomeWindowFixture::leaveForAnotherWindow() {
  QWidget other;
  other.resize(320, 200);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
}

void HomeWindowFixture::minimiseAndRestore() {
  window().showMinimized();
  QApplication::processEvents();
  window().showNormal();
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
}

std::vector<QWidget*> HomeWindowFixture::shownDropDowns() {
  std::vector<QWidget*> shown;
  for (QWidget* list : window().findChildren<AnchoredDropDown*>()) {
    if (list->isVisible()) shown.push_back(list);
  }
  return shown;
}

bool HomeWindowFixture::openSubmenu(QMenu* menu, QAction* item, QMenu* submenu) {
  if (!menu || !item || !submenu) return false;
  QTest::mouseMove(menu, menu->actionGeometry(item).center());
  // Offscreen, a menu opened where the pointer already rests sees no move: the item is then
  // made the active one, as the keyboard would.
  if (!waitFor([&] { return submenu->isVisible(); }, 1500)) menu->setActiveAction(item);
  return waitFor([&] { return submenu->isVisible(); });
}

std::size_t HomeWindowFixture::logged(const std::string& operate) const {
  const auto records = sandbox_.recordsOf("/log/operate");
  return static_cast<std::size_t>(
      std::count_if(records.begin(), records.end(), [&](const auto& r) { return r.formValue("operate") == operate; }));
}

std::string HomeWindowFixture::tr(const std::string& key) { return shell_.root()->translated(key).toStdString(); }

bool HomeWindowFixture::toastShown(const std::string& key) {
  const QString text = shell_.root()->translated(key);
  return waitFor([&] { return overlay().toastShown().has_value() && overlay().shownText() == text; }, 5000);
}

void HomeWindowFixture::shot(const std::string& screen, const std::vector<QWidget*>& popups) {
  QApplication::processEvents();
  QTest::qWait(50);
  // A text that arrived during the wait has its layout still pending: the picture shows the
  // window as it stands once laid out, as the user sees it a moment later.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QString directory = QStringLiteral(QUENBY_SHOTS_DIR);
  ASSERT_TRUE(QDir().mkpath(directory));
  const QString path = QStringLiteral("%1/%2-%3.png").arg(directory, QString::fromStdString(screen),
                                                          QString::fromStdString(locale_));
  const QPoint origin = window().mapToGlobal(QPoint(0, 0));
  QRect canvas(QPoint(0, 0), window().size());
  for (QWidget* popup : popups) canvas |= QRect(popup->mapToGlobal(QPoint(0, 0)) - origin, popup->size());
  QPixmap picture(canvas.size());
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    painter.drawPixmap(-canvas.topLeft(), window().grab());
    for (QWidget* popup : popups) painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - origin - canvas.topLeft(), popup->grab());
  }
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
  std::vector<QWidget*> shown{&window()};
  shown.insert(shown.end(), popups.begin(), popups.end());
  for (const std::string& fault : ShownTextCheck::faultsIn(screen + "-" + locale_, shown)) ADD_FAILURE() << fault;
}

}  // namespace app::testing
