#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TranslationMgr.h"
#include "common/MyApp.h"
#include "common/ToolkitTexts.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

// The labels of a menu's actions as shown, without the shortcut Qt appends after a tab, one
// line each.
std::string labelsOf(const QMenu& menu) {
  QStringList labels;
  for (const QAction* action : menu.actions()) {
    if (!action->isSeparator() && action->menu() == nullptr) labels << action->text().section(u'\t', 0, 0);
  }
  return labels.join(u'\n').toStdString();
}

std::string translated(const TranslationMgr& translations, std::initializer_list<std::string_view> keys) {
  std::string texts;
  for (std::string_view key : keys) texts += (texts.empty() ? "" : "\n") + translations.tr(key);
  return texts;
}

class ToolkitTextsTest : public ::testing::Test {
 protected:
  ToolkitTextsTest() {
    testApplication<QApplication>();
    std::string error;
    auto loaded = TranslationMgr::fromEmbeddedTables("help@quenby.test", error);
    EXPECT_TRUE(loaded) << error;
    translations_ = std::make_shared<TranslationMgr>(loaded ? std::move(*loaded) : TranslationMgr({}));
    root_ = std::make_unique<MyApp>(registry_, translations_, "en");
  }

  ObjectRegistry registry_;
  std::shared_ptr<TranslationMgr> translations_;
  std::unique_ptr<MyApp> root_;
};

// Every field's right-click menu speaks the window's language, and follows a change of it.
TEST_F(ToolkitTextsTest, TheTextFieldMenusAreInTheWindowsLanguage) {
  QLineEdit line(QStringLiteral("shop"));
  QPlainTextEdit remark(QStringLiteral("shop"));
  QTextBrowser notice;
  notice.setHtml(QStringLiteral("<a href=\"https://quenby.test/\">a link</a>"));
  for (std::string_view locale : TranslationMgr::kLocales) {
    SCOPED_TRACE(std::string(locale));
    translations_->setCurrentLocale(locale);
    const std::unique_ptr<QMenu> lineMenu(line.createStandardContextMenu());
    EXPECT_EQ(labelsOf(*lineMenu),
              translated(*translations_, {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"}));
    const std::unique_ptr<QMenu> remarkMenu(remark.createStandardContextMenu());
    EXPECT_EQ(labelsOf(*remarkMenu),
              translated(*translations_, {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"}));
    const std::unique_ptr<QMenu> linkMenu(notice.createStandardContextMenu(QPoint(4, 4)));
    EXPECT_NE(labelsOf(*linkMenu).find(translations_->tr("Copy Link Location")), std::string::npos)
        << labelsOf(*linkMenu);
  }
}

TEST_F(ToolkitTextsTest, EveryMenuTextIsInEveryTable) {
  for (const auto& [locale, table] : translations_->keys()) {
    for (std::string_view key : ToolkitTexts::kKeys) EXPECT_TRUE(table->find(key)) << locale << ": " << key;
  }
}

// Qt's other texts (the layout direction among them) stay Qt's.
TEST_F(ToolkitTextsTest, LeavesQtsOtherTextsToQt) {
  const ToolkitTexts texts(translations_);
  translations_->setCurrentLocale("ru");
  EXPECT_EQ(texts.translate("QGuiApplication", "QT_LAYOUT_DIRECTION"), QString());
  EXPECT_EQ(texts.translate("QDialogButtonBox", "&Paste"), QString());
  EXPECT_EQ(texts.translate("QLineEdit", "Insert Unicode control character"), QString());
  EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}

}  // namespace
}  // namespace app
