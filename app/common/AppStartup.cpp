#include "common/AppStartup.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "common/WindowUtil.h"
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

}  // namespace

MyApp* AppStartup::run(QWidget& window, ObjectRegistry& registry, const StartupOptions& options, QString& error) {
  auto stores = std::make_shared<StartupStores>(options.stores);
  if (const auto openError = stores->open()) Logger::write(QStringLiteral("store not opened: %1").arg(*openError), true);
  registry.put<StartupStores>(stores);

  auto launchAtLogin = std::make_shared<LaunchAtLogin>();
  launchAtLogin->setup(QCoreApplication::applicationName(), QCoreApplication::applicationFilePath(), {},
                       options.autostartDir);
  registry.put<LaunchAtLogin>(launchAtLogin);

  WindowUtil::setWindowSize(window, WindowUtil::mainSize);

  const std::string locale = readStartLocale(*stores);
  auto translations = loadTranslations(options.supportEmail, error);
  if (!translations) return nullptr;
  auto* root = new MyApp(registry, std::move(translations), locale, &window);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root);
  return root;
}

}  // namespace app
