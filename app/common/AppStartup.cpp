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

std::shared_ptr<TranslationMgr> loadTranslations(const QString& supportEmail, StartupError& error) {
  std::string why;
  std::optional<TranslationMgr> loaded = TranslationMgr::fromEmbeddedTables(supportEmail.toStdString(), why);
  if (!loaded) {
    // Without the tables there is only the English.
    error = {QString::fromStdString(why), QStringLiteral("Quenby S5 Proxy cannot start"), QString::fromStdString(why)};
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

// A failed start's error: the English reason, and the table's sentence in the start language
// with its {placeholders} filled in.
class StartupFailure {
 public:
  StartupFailure(const TranslationMgr& translations, StartupError& error) : translations_(translations), error_(error) {}

  bool fail(const QString& reason, const std::string& shown, const std::vector<std::pair<QString, QString>>& fields) {
    QString text = QString::fromStdString(shown);
    for (const auto& [name, value] : fields) text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    error_ = {reason, QString::fromStdString(translations_.tr("Quenby S5 Proxy cannot start")), text};
    return false;
  }
  const TranslationMgr& translations() const { return translations_; }

 private:
  const TranslationMgr& translations_;
  StartupError& error_;
};

// The typed settings over the preferences; without them no controller can work.
bool openAppStores(ObjectRegistry& registry, StartupStores& startup, const StartupOptions& options,
                   StartupFailure& failure) {
  if (!startup.hasPreferences()) {
    return failure.fail(QStringLiteral("the preferences store cannot be opened"),
                        failure.translations().tr("The settings file {file} cannot be opened."),
                        {{QStringLiteral("file"), options.stores.preferences}});
  }
  std::string why;
  std::shared_ptr<AppStores> stores = AppStores::open(startup.preferences(), options.secrets, why);
  if (!stores) {
    return failure.fail(QStringLiteral("the secret store cannot be opened: %1").arg(QString::fromStdString(why)),
                        failure.translations().tr("The secret store cannot be opened: {reason}"),
                        {{QStringLiteral("reason"), QString::fromStdString(why)}});
  }
  registry.put<AppStores>(stores);
  registry.put<Config>(std::shared_ptr<Config>(stores, &stores->config()));
  return true;
}

// Where the service is and how every call introduces the application; a service address that
// would carry the sign-in in clear fails the start.
bool configureService(ObjectRegistry& registry, const StartupOptions& options, StartupFailure& failure) {
  const auto refused = configureServiceClient(*registry.find<AppStores>(),
                                              QCoreApplication::applicationVersion().toStdString(),
                                              options.buildNumber.toStdString());
  if (refused) {
    return failure.fail(
        QString::fromStdString(refused->describe()),
        failure.translations().tr("The service address {address} must use https: plain http is accepted only for "
                                  "addresses of this computer. Change {key} in the [service] section of {file}, or "
                                  "the environment variable {variable}."),
        {{QStringLiteral("address"), QString::fromStdString(refused->url)},
         {QStringLiteral("key"), QString::fromStdString(refused->key)},
         {QStringLiteral("file"), options.stores.preferences},
         {QStringLiteral("variable"), QString::fromStdString(refused->variable)}});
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

MyApp* AppStartup::run(QWidget& window, ObjectRegistry& registry, const StartupOptions& options, StartupError& error) {
  auto stores = std::make_shared<StartupStores>(options.stores);
  if (const auto openError = stores->open()) Logger::write(QStringLiteral("store not opened: %1").arg(*openError), true);
  registry.put<StartupStores>(stores);
  auto translations = loadTranslations(options.supportEmail, error);
  if (!translations) return nullptr;
  const std::string locale = readStartLocale(*stores);
  translations->setCurrentLocale(locale);
  // What can fail is checked before the window shows: a start that fails shows only the dialog
  // that says why.
  StartupFailure failure(*translations, error);
  if (!openAppStores(registry, *stores, options, failure)) return nullptr;
  if (!configureService(registry, options, failure)) return nullptr;

  auto launchAtLogin = std::make_shared<LaunchAtLogin>();
  launchAtLogin->setup(QCoreApplication::applicationName(), QCoreApplication::applicationFilePath(), {},
                       options.autostartDir);
  registry.put<LaunchAtLogin>(launchAtLogin);

  WindowUtil::setWindowSize(window, WindowUtil::mainSize);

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
