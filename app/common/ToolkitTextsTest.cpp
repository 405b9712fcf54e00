#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// The Alt letter of every entry of the menu, as Qt finds it in the text; an entry without one
// is a failure, and so is a letter that two entries share (Alt and it would reach only one).
void expectAnAltLetterOfItsOwnPerEntry(const QMenu& menu) {
  std::map<int, QString> entryOfLetter;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator() || action->menu() != nullptr) continue;
    const QString text = action->text();
    const QKeySequence letter = QKeySequence::mnemonic(text);
    EXPECT_FALSE(letter.isEmpty()) << text.toStdString() << " has no Alt letter";
    if (letter.isEmpty()) continue;
    const auto [known, added] = entryOfLetter.emplace(letter[0].toCombined(), text);
    EXPECT_TRUE(added) << text.toStdString() << " and " << known->second.toStdString() << " share an Alt letter";
  }
}

std::string translated(const TranslationMgr& translations, std::initializer_list<std::string_view> qtTexts) {
  std::string texts;
  for (std::string_view qtText : qtTexts) {
    const auto entry = std::find_if(ToolkitTexts::kEntries.begin(), ToolkitTexts::kEntries.end(),
                                    [qtText](const ToolkitTexts::Entry& each) { return each.qtText == qtText; });
    EXPECT_NE(entry, ToolkitTexts::kEntries.end()) << qtText;
    if (entry != ToolkitTexts::kEntries.end()) texts += (texts.empty() ? "" : "\n") + translations.tr(entry->key);
  }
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

// Every field's right-click menu speaks the window's language, and follows a change of it;
// each entry keeps an Alt letter of its own, as Qt's own menus do.
TEST_F(ToolkitTextsTest, TheTextFieldMenusAreInTheWindowsLanguageWithTheirAltLetters) {
  QLineEdit line(QStringLiteral("shop"));
  QPlainTextEdit remark(QStringLiteral("shop"));
  QTextBrowser notice;
  notice.setHtml(QStringLiteral("<a href=\"https://quenby.test/\">a link</a>"));
  QTextEdit editableWithLink;
  editableWithLink.setHtml(QStringLiteral("<a href=\"https://quenby.test/\">a link</a>"));
  editableWithLink.setTextInteractionFlags(Qt::TextEditorInteraction | Qt::LinksAccessibleByMouse);
  const std::initializer_list<std::string_view> editMenu = {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"};
  for (std::string_view locale : TranslationMgr::kLocales) {
    SCOPED_TRACE(std::string(locale));
    translations_->setCurrentLocale(locale);
    const std::unique_ptr<QMenu> lineMenu(line.createStandardContextMenu());
    EXPECT_EQ(labelsOf(*lineMenu), translated(*translations_, editMenu));
    expectAnAltLetterOfItsOwnPerEntry(*lineMenu);
    const std::unique_ptr<QMenu> remarkMenu(remark.createStandardContextMenu());
    EXPECT_EQ(labelsOf(*remarkMenu), translated(*translations_, editMenu));
    expectAnAltLetterOfItsOwnPerEntry(*remarkMenu);
    const std::unique_ptr<QMenu> linkMenu(notice.createStandardContextMenu(QPoint(4, 4)));
    EXPECT_EQ(labelsOf(*linkMenu), translated(*translations_, {"&Copy", "Copy &Link Location", "Select All"}));
    expectAnAltLetterOfItsOwnPerEntry(*linkMenu);
    // Every entry at once: the letters stay apart in the longest menu too.
    const std::unique_ptr<QMenu> fullMenu(editableWithLink.createStandardContextMenu(QPoint(4, 4)));
    EXPECT_EQ(labelsOf(*fullMenu), translated(*translations_, {"&Undo", "&Redo", "Cu&t", "&Copy", "Copy &Link Location",
                                                                "&Paste", "Delete", "Select All"}));
    expectAnAltLetterOfItsOwnPerEntry(*fullMenu);
  }
}

TEST_F(ToolkitTextsTest, EveryMenuTextIsInEveryTable) {
  for (const auto& [locale, table] : translations_->keys()) {
    for (const auto& entry : ToolkitTexts::kEntries) {
      EXPECT_TRUE(table->find(entry.key)) << locale << ": " << entry.key;
    }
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
