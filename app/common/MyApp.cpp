#include "common/MyApp.h"

#include <QCoreApplication>
#include <QPalette>

#include "common/InitialBinding.h"
#include "common/OverlayLayer.h"
#include "common/ToolkitTexts.h"

namespace app {

MyApp::MyApp(ObjectRegistry& registry, std::shared_ptr<TranslationMgr> translations, const std::string& startLocale,
             QWidget* parent)
    : QWidget(parent), registry_(registry), translations_(std::move(translations)), pages_(new QStackedLayout(this)) {
  applyTheme();
  initConfig();
  translations_->setCurrentLocale(startLocale.empty() ? kFallbackLocale : std::string_view(startLocale));
  translations_->setLocaleChangedHandler([this](const std::optional<std::string>& locale) {
    emit localeChanged(QString::fromStdString(locale.value_or(std::string(kFallbackLocale))));
  });
  registry_.put<TranslationMgr>(translations_);
  // Qt drops the translator from the application when the root, its parent, goes.
  QCoreApplication::installTranslator(new ToolkitTexts(translations_, this));
  // Found by the dialogs that follow a change of the language; the window owns the root.
  registry_.put<MyApp>(std::shared_ptr<MyApp>(std::shared_ptr<MyApp>(), this));
  InitialBinding::dependencies(registry_);
}

void MyApp::applyTheme() {
  // Light in both system modes.
  QPalette light;
  light.setColor(QPalette::Window, Qt::white);
  light.setColor(QPalette::Base, Qt::white);
  light.setColor(QPalette::WindowText, QColor(0x1F, 0x23, 0x29));
  light.setColor(QPalette::Text, QColor(0x1F, 0x23, 0x29));
  setPalette(light);
  setAutoFillBackground(true);
}

void MyApp::initConfig() {
  overlay_ = new OverlayLayer(this);
  registry_.put<Toaster>(std::shared_ptr<Toaster>(std::shared_ptr<Toaster>(), overlay_));
}

QString MyApp::translated(std::string_view key) const { return QString::fromStdString(translations_->tr(key)); }

void MyApp::setLocale(std::string_view languageCode) { translations_->setCurrentLocale(languageCode); }

QString MyApp::currentLocale() const {
  return QString::fromStdString(translations_->currentLocale().value_or(std::string(kFallbackLocale)));
}

void MyApp::setHomePage(QWidget* page) {
  while (pages_->count() > 0) delete pages_->widget(0);
  pages_->addWidget(page);
  // Below the dialog layers and the loading and toast layer, which are the root's children too.
  page->lower();
}

}  // namespace app
