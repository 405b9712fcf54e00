#include "common/AppStartup.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "common/OverlayLayer.h"
#include "common/SystemLocaleFollower.h"
#include "common/WindowUtil.h"
#include "http/RequestApi.h"
#include "http/ServiceClientSetup.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/controller/HomeRepositoryHooks.h"
#include "pages/home/controller/LoginControllerSignInFlow.h"
#include "pages/home/controller/MainWindowRequestUi.h"
#include "pages/home/view/HomeRouteStack.h"
#include "pages/home/view/HomeSetFingerprintBrowserAlert.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "plugin/S5ProxyPlugin.h"
#include "utils/Logger.h"

namespace app {

namespace {

std::shared_ptr<TranslationMgr> loadTranslations(const QString& supportEmail, QString& error) {
  std::string why;
  std::optional<TranslationMgr> loaded = TranslationMgr::fromEmbeddedTables(supportEmail.toStdString(), why);
  if (!loaded) {
    error = QString::fromStdString(why);
    return nullptr;
  }
  return std::make_shared<TranslationMgr>(std::move(*loaded));
}

std::string readStartLocale(const StartupStores& stores) {
  const auto saved = stores.languageModel();
  // An unreadable saved language must not keep the application from starting.
  if (!saved) Logger::write(QStringLiteral("saved language unreadable (%1)").arg(QString::fromStdString(saved.error().describe())), true);
  return stores.startLocale();
}

// The typed settings over the preferences; without them no controller can work.
bool openAppStores(ObjectRegistry& registry, StartupStores& startup, const AppStores::Options& options,
                   QString& error) {
  if (!startup.hasPreferences()) {
    error = QStringLiteral("the preferences store cannot be opened");
    return false;
  }
  std::string why;
  std::shared_ptr<AppStores> stores = AppStores::open(startup.preferences(), options, why);
  if (!stores) {
    error = QStringLiteral("the secret store cannot be opened: %1").arg(QString::fromStdString(why));
    return false;
  }
  registry.put<AppStores>(stores);
  registry.put<Config>(std::shared_ptr<Config>(stores, &stores->config()));
  return true;
}

// Where the service is and how every call introduces the application; false with the error
// for a service address that would carry the sign-in in clear.
bool configureService(ObjectRegistry& registry, const StartupOptions& options, QString& error) {
  const std::string refusal = configureServiceClient(*registry.find<AppStores>(),
                                                     QCoreApplication::applicationVersion().toStdString(),
                                                     options.buildNumber.toStdString());
  if (!refusal.empty()) {
    error = QString::fromStdString(refusal);
    return false;
  }
  registry.put<ServiceBaseUrls>(std::make_shared<ServiceBaseUrls>(
      ServiceBaseUrls{[] { return QString::fromStdString(RequestApi::baseurl()); },
                      [] { return QString::fromStdString(RequestApi::baseurlLogin()); }}));
  return true;
}

// The dialogs over the page and what the reply envelope and the sign-in flow do with them.
// The dialog layers and the loading and toast layer are siblings inside the root, so a toast
// (a refused login's message) draws above the dialog that caused it.
void bindUserInterface(MyApp& root, ObjectRegistry& registry, const StartupOptions& options) {
  auto* dialogs = new DialogHost(&root, &root.overlay());
  auto alerts = std::make_shared<AlertViewModel>(*dialogs, registry, options.supportEmail);
  registry.put<AlertViewModel>(alerts);
  registry.put<HomeAlerts>(std::shared_ptr<HomeAlerts>(alerts));
  registry.put<TodayListDialogs>(std::shared_ptr<TodayListDialogs>(alerts));
  registry.put<RequestUi>(std::make_shared<MainWindowRequestUi>(registry));
  registry.put<RepositoryHooks>(std::make_shared<HomeRepositoryHooks>(registry));
  registry.put<HomeSignInFlow>(std::make_shared<LoginControllerSignInFlow>(registry));
}

// The fingerprint-browser dialog opens over the main window from the view model's own call.
void bindFingerprintDialog(ObjectRegistry& registry, HomePageController& home) {
  home.fingerprintBrowserViewModel.setDialogLauncher([&registry, &home] {
    const auto alerts = registry.find<AlertViewModel>();
    if (!alerts) return;
    HomeSetFingerprintBrowserAlert::open(home, alerts->dialogHost(), [&registry](std::string_view key) {
      const auto translations = registry.find<TranslationMgr>();
      return QString::fromStdString(translations ? translations->tr(key) : std::string(key));
    });
  });
}

// The home page's lookup: the home controller first, which starts the sign-in controller
// through its start-up; then the sign-in controller for the dialogs.
void startControllers(ObjectRegistry& registry) {
  if (const auto home = registry.find<HomePageController>()) {
    bindFingerprintDialog(registry, *home);
    home->onInit();
  }
  registry.find<LoginPageController>();
}

// The home page and the API route in the root, built again when the language changes.
void showHomePage(MyApp& root, ObjectRegistry& registry) {
  const auto alerts = registry.find<AlertViewModel>();
  auto* routes = new HomeRouteStack(alerts->homeContext(), HomePageParts::standard());
  root.setHomePage(routes);
  registry.put<ApiPageRoute>(std::make_shared<HomeApiPageRoute>(routes));
  QObject::connect(&root, &MyApp::localeChanged, routes, [routes] { routes->rebuild(); });
}

}  // namespace

MyApp* AppStartup::run(QWidget& window, ObjectRegistry& registry, const StartupOptions& options, QString& error) {
  auto stores = std::make_shared<StartupStores>(options.stores);
  if (const auto openError = stores->open()) Logger::write(QStringLiteral("store not opened: %1").arg(*openError), true);
  registry.put<StartupStores>(stores);
  if (!openAppStores(registry, *stores, options.secrets, error)) return nullptr;

  auto launchAtLogin = std::make_shared<LaunchAtLogin>();
  launchAtLogin->setup(QCoreApplication::applicationName(), QCoreApplication::applicationFilePath(), {},
                       options.autostartDir);
  registry.put<LaunchAtLogin>(launchAtLogin);

  WindowUtil::setWindowSize(window, WindowUtil::mainSize);

  const std::string locale = readStartLocale(*stores);
  auto translations = loadTranslations(options.supportEmail, error);
  if (!translations) return nullptr;
  if (!configureService(registry, options, error)) return nullptr;
  auto* root = new MyApp(registry, translations, locale, &window);
  new SystemLocaleFollower(
      *translations, [stores] { return stores->languageChosen(); }, SystemLocaleFollower::systemPreferredLanguage,
      root);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root);
  bindUserInterface(*root, registry, options);
  startControllers(registry);
  showHomePage(*root, registry);
  return root;
}

}  // namespace app
