#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include "TranslationMgr.h"
#include "common/SystemLocaleFollower.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

void systemLocaleChanged() {
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

TEST(SystemLocaleFollower, TheShownLanguageFollowsTheSystemWhileNoneWasChosenInTheApplication) {
  testApplication<QCoreApplication>();
  std::string error;
  auto translations = TranslationMgr::fromEmbeddedTables("help@quenby.test", error);
  ASSERT_TRUE(translations) << error;
  translations->setCurrentLocale("en");
  int redraws = 0;
  translations->setLocaleChangedHandler([&](const auto&) { ++redraws; });
  bool chosen = false;
  std::string system = "fr-FR";
  SystemLocaleFollower follower(*translations, [&] { return chosen; }, [&] { return system; });

  systemLocaleChanged();
  EXPECT_EQ(translations->currentLocale(), "fr");
  EXPECT_EQ(redraws, 1);
  EXPECT_NE(translations->tr("Log Out"), "Log Out") << "the French table is shown";

  // A language without a table shows the English texts; an unrelated event changes nothing.
  system = "ja_JP";
  systemLocaleChanged();
  EXPECT_EQ(translations->currentLocale(), "ja");
  EXPECT_EQ(translations->tr("Log Out"), "Log Out");
  system = "ru-RU";
  QEvent other(QEvent::LanguageChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &other);
  EXPECT_EQ(translations->currentLocale(), "ja");

  // Once the user chose a language in the application, the system's change is not followed.
  chosen = true;
  systemLocaleChanged();
  EXPECT_EQ(translations->currentLocale(), "ja");
  EXPECT_EQ(redraws, 2);
}

}  // namespace
}  // namespace app
