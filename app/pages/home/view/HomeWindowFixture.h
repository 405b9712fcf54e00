#pragma once
// The main window as the executable runs it (host shell, stores, the two controllers, the
// engine in-process on free ports), offscreen against the sandbox service. Addresses handed
// to the browser are recorded instead of opened; pictures go to build/<preset>/shots.
#include <QLabel>
#include <QMenu>
#include <QString>

#include <string>
#include <vector>

#include "HostShell.h"
#include "HostTestSupport.h"
#include "S5ProxyPlugin.h"
#include "StartupTestProfile.h"
#include "common/DialogHost.h"
#include "common/OverlayLayer.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomePage.h"
#include "pages/home/view/HomeRouteStack.h"
#include "pages/home/view/HomeTopBar.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "utils/store/Config.h"

namespace app::testing {

inline constexpr const char* kDemoUser = "demo";
inline constexpr const char* kDemoPassword = "demo-pass-26";
inline constexpr const char* kChildUser = "demo-child";
inline constexpr const char* kChildPassword = "child-pass-26";

class HomeWindowFixture : public host::testing::WidgetTest {
 protected:
  // exitAddress: the upstream exit of the sandbox's lines, when the test runs one.
  explicit HomeWindowFixture(const std::string& exitAddress = {});

  // The first of count consecutive free ports below the ephemeral range (0 when none is).
  static int freeLowRange(int count);
  // A previous run's sign-in of that account, on a free range of three ports.
  void storeSignIn(const std::string& user = kDemoUser, const std::string& password = kDemoPassword);
  void storeLanguage(const std::string& code);
  void setScenario(const sandbox::SandboxScenario& scenario) { sandbox_.api().data().setScenario(scenario); }
  // Starts the application; with a stored sign-in, waits until it is signed in with its
  // balance and address shown.
  void start();
  void startShell();
  // Signed in: away with the start-up's notice card, onto the "Long-term Proxy" mode, and the
  // transfer tip that the account's global balance brings there closed.
  void enterStaticMode();

  HomeRouteStack& routes();
  HomePage& page() { return *routes().homePage(); }
  HomeTopBar& topBar() { return *page().topBar(); }
  HomePageController& home() { return *shell_.registry().find<HomePageController>(); }
  LoginPageController& login() { return *shell_.registry().find<LoginPageController>(); }
  AlertViewModel& alerts() { return *shell_.registry().find<AlertViewModel>(); }
  DialogHost& dialogs() { return alerts().dialogHost(); }
  OverlayLayer& overlay() { return shell_.root()->overlay(); }
  // The stores of the test, written before the start; once it runs, the application's own
  // keep what it writes in memory first.
  Config& config() { return sandbox_.stores_->config(); }
  Config& appConfig() { return *shell_.registry().find<Config>(); }
  QWidget& window() { return shell_.window(); }

  template <class Dialog>
  Dialog* top() {
    return dynamic_cast<Dialog*>(dialogs().top());
  }
  // A left click in the middle of the widget, as the user makes it.
  static void click(QWidget* widget);
  // A press on the dialog barrier, away from every dialog box.
  void clickOutside();
  // A left click where the widget stands on the screen, taken by whatever is shown on top
  // there, as the platform delivers it, once no toast or loading ring covers the window.
  void clickOnScreen(QWidget* widget);
  // Escape where the keyboard focus is, as the user presses it.
  void pressEscape();
  // The user goes to another window (Alt+Tab) and back to this one.
  void leaveForAnotherWindow();
  // The window minimised, then restored and active again.
  void minimiseAndRestore();
  // The drop-down lists of the window shown now.
  std::vector<QWidget*> shownDropDowns();
  // The pointer rests on the menu's item until its submenu cascades; false when it did not.
  static bool openSubmenu(QMenu* menu, QAction* item, QMenu* submenu);
  // Waits for a toast with the text of key in the current locale.
  bool toastShown(const std::string& key);
  std::size_t sent(const std::string& path) const { return sandbox_.recordsOf(path).size(); }
  // How many usage events of that name reached the service.
  std::size_t logged(const std::string& operate) const;
  std::string tr(const std::string& key);

  // Saves the window as <screen>-<locale>.png and checks every text shown as ShownTextCheck
  // does. Pop-up windows over it (menus, tool tips) are drawn where they stand on the screen
  // and checked the same way.
  void shot(const std::string& screen, const std::vector<QWidget*>& popups = {});
  std::string locale_ = "en";

  host::testing::StartupTestProfile profile_;
  SandboxFixture& sandbox_ = profile_.sandbox;
  host::S5ProxyPlugin engine_;
  int apiPort_ = 0;
  std::vector<QString> opened_;  // addresses the browser was asked to open
  std::vector<MethodCall> engineCalls_;
  // Last: the window and the controllers go before the engine plug-in and the stand-in.
  host::HostShell shell_;
};

}  // namespace app::testing
