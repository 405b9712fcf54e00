#pragma once
// The root of the user interface: the light theme, the current locale with its translation
// lookup, the page area and the loading and toast layer above every page.
#include <QStackedLayout>
#include <QWidget>

#include <memory>
#include <string>

#include "TranslationMgr.h"
#include "common/ObjectRegistry.h"

namespace app {

class OverlayLayer;

class MyApp : public QWidget {
  Q_OBJECT
 public:
  static constexpr std::string_view kFallbackLocale = "en";

  // On construction: the locale is set, the translations are added, and the initial binding
  // registers the long-lived objects.
  MyApp(ObjectRegistry& registry, std::shared_ptr<TranslationMgr> translations, const std::string& startLocale,
        QWidget* parent = nullptr);

  // The text of key in the current locale, else in English, else the key itself.
  QString translated(std::string_view key) const;
  void setLocale(std::string_view languageCode);
  QString currentLocale() const;

  // The one page; the root owns it.
  void setHomePage(QWidget* page);
  OverlayLayer& overlay() { return *overlay_; }
  ObjectRegistry& registry() { return registry_; }

 signals:
  // Every screen redraws its texts.
  void localeChanged(const QString& locale);

 private:
  void applyTheme();
  void initConfig();

  ObjectRegistry& registry_;
  std::shared_ptr<TranslationMgr> translations_;
  QStackedLayout* pages_;
  OverlayLayer* overlay_;
};

}  // namespace app
