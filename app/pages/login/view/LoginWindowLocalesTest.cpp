/*
 * Opens the login dialog over a real main window once per locale, checks that its fonts can draw
 * each text it shows, and saves a screenshot. The fixture loads the embedded translations and puts
 * them in a registry, from which the alert view model and the login controller work. A test then
 * picks the locale, opens the dialog through the view model and takes it back from the dialog
 * host. The locale must be set first, because the dialog translates its texts while it is being
 * built.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "GlyphCoverage.h"
#include "TranslationMgr.h"
#include "common/DialogHost.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/LoginPage.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

// What a widget shows, with the font its style sheet gave it.
struct ShownText {
  QString text;
  QFont font;
  QString widget;
};

std::vector<ShownText> shownTexts(QWidget* root) {
  std::vector<ShownText> shown;
  const auto add = [&](QWidget* widget, const QString& text) {
    // A style sheet's font reaches a widget only when it is polished; without this, font() could
    // still give the default font and the glyph check would test the wrong one.
    widget->ensurePolished();
    if (!text.isEmpty()) shown.push_back({text, widget->font(), widget->objectName()});
  };
  for (auto* label : root->findChildren<QLabel*>()) add(label, label->text());
  for (auto* button : root->findChildren<QAbstractButton*>()) add(button, button->text());
  for (auto* edit : root->findChildren<QLineEdit*>()) add(edit, edit->placeholderText());
  return shown;
}

// The main window's size with the login dialog open over a light page, in the languages
// whose scripts need fonts of their own.
// The widgets need their application before the window is made.
struct WidgetApplication {
  WidgetApplication() { testApplication<QApplication>(); }
};

class LoginWindowLocalesTest : public ::testing::TestWithParam<const char*>, private WidgetApplication {
 protected:
  // Base classes are built before members, so the application already exists when window_ is
  // constructed.
  LoginWindowLocalesTest() : host_(&window_), alerts_(host_, registry_, QStringLiteral("help@quenby.test")) {
    std::string error;
    auto loaded = TranslationMgr::fromEmbeddedTables("help@quenby.test", error);
    EXPECT_TRUE(loaded) << error;
    // EXPECT_TRUE does not stop the constructor, so a failed load still leaves an empty manager
    // here and the pointer is never null for the code that follows.
    translations_ = std::make_shared<TranslationMgr>(loaded ? std::move(*loaded) : TranslationMgr({}));
    registry_.put<TranslationMgr>(translations_);
    window_.resize(1250, 810);
    QPalette page = window_.palette();
    page.setColor(QPalette::Window, QColor(0xEE, 0xF2, 0xF8));
    window_.setPalette(page);
    window_.setAutoFillBackground(true);
  }

  void openLoginDialogIn(const char* locale) {
    translations_->setCurrentLocale(locale);
    // A new controller for each opening, put in the registry before the dialog is requested.
    registry_.put<LoginPageController>(std::make_shared<LoginPageController>(registry_));
    window_.show();
    alerts_.showLoginPage();
    // Lets pending show and layout events run, so the dialog has its final geometry before it is
    // inspected and grabbed.
    QApplication::processEvents();
  }

  // The order of these members matters: host_ takes the address of window_, and alerts_ takes
  // host_ and registry_. Destruction runs in reverse, so the users go before what they use.
  ObjectRegistry registry_;
  std::shared_ptr<TranslationMgr> translations_;
  QWidget window_;
  DialogHost host_;
  AlertViewModel alerts_;
};

TEST_P(LoginWindowLocalesTest, TheLoginDialogDrawsEveryGlyphAndIsPhotographed) {
  const char* locale = GetParam();
  openLoginDialogIn(locale);
  auto* dialog = dynamic_cast<LoginPage*>(host_.top());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(window_.size(), QSize(1250, 810));

  const std::vector<ShownText> shown = shownTexts(dialog);
  // The dialog supplies seven phrases: two labels, three buttons and two placeholders. The lower
  // bound keeps the loop below from passing on an empty or nearly empty list.
  EXPECT_GE(shown.size(), 5u);
  for (const ShownText& text : shown) {
    const std::set<char32_t> missing = GlyphCoverage::missingCharacters(text.text, text.font);
    EXPECT_TRUE(missing.empty()) << locale << " \"" << text.text.toStdString() << "\" in "
                                 << text.font.family().toStdString() << ": " << GlyphCoverage::describe(missing);
  }
  // The dialog speaks the locale, not the English fallback.
  const std::string login = translations_->tr("Log In");
  EXPECT_EQ(dialog->loginButton()->text().toStdString(), login);
  // Wrapped in a string_view to compare characters; two plain C strings would compare by address.
  if (std::string_view(locale) != "en") {
    EXPECT_NE(login, "Log In") << locale;
  }

  const QString directory = QStringLiteral(QUENBY_SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(directory));
  const QString path = QStringLiteral("%1/login-window-%2.png").arg(directory, QLatin1String(locale));
  EXPECT_TRUE(window_.grab().save(path)) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, LoginWindowLocalesTest, ::testing::Values("en", "zh-tw", "th", "ru"),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "zh-tw"
                           // becomes "zh_tw". The screenshot's file name keeps the hyphen.
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace app
