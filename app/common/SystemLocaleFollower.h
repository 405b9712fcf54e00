#pragma once
// While the application runs, the shown language follows a change of the system's preferred
// languages, for a user who has not chosen a language in the application. The platform tells
// the application object with a LocaleChange event.
#include <QObject>

#include <functional>
#include <string>

class TranslationMgr;

namespace app {

class SystemLocaleFollower : public QObject {
  Q_OBJECT
 public:
  // The system's first preferred language as a locale name ("fr-FR", "ru_RU").
  using SystemLocale = std::function<std::string()>;
  static std::string systemPreferredLanguage();

  // Watches the application object; translations must outlive this object.
  SystemLocaleFollower(TranslationMgr& translations, std::function<bool()> languageChosen,
                       SystemLocale systemLocale = systemPreferredLanguage, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TranslationMgr& translations_;
  std::function<bool()> languageChosen_;
  SystemLocale systemLocale_;
};

}  // namespace app
