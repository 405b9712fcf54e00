/*
 * Filters the application object's events and, on a locale change, hands the system's language to
 * the translations unless the user has chosen one.
 */
#include "common/SystemLocaleFollower.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include "TranslationMgr.h"

namespace app {

std::string SystemLocaleFollower::systemPreferredLanguage() {
  const QLocale system = QLocale::system();
  const QStringList preferred = system.uiLanguages();
  // Falls back to the locale's own name when the system lists no languages.
  return (preferred.isEmpty() ? system.name() : preferred.front()).toStdString();
}

SystemLocaleFollower::SystemLocaleFollower(TranslationMgr& translations, std::function<bool()> languageChosen,
                                           SystemLocale systemLocale, QObject* parent)
    : QObject(parent),
      translations_(translations),
      languageChosen_(std::move(languageChosen)),
      systemLocale_(std::move(systemLocale)) {
  if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
}

bool SystemLocaleFollower::eventFilter(QObject* watched, QEvent* event) {
  // A filter on the application object sees the events of other objects too, hence the check of
  // watched; languageChosen_ is asked last, at each change.
  if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange && !languageChosen_()) {
    translations_.useSystemLocale(systemLocale_());
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace app
