#pragma once
// The texts Qt's own widgets show (the right-click menu of every text field: Undo, Cut, Paste,
// Select All, ...) in the window's language. Qt asks each installed translator; this one answers
// from the application's translation table, so the menu follows a change of language at its next
// opening, and leaves every other text of Qt's to Qt.
#include <QTranslator>

#include <array>
#include <memory>
#include <string_view>

class TranslationMgr;

namespace app {

class ToolkitTexts : public QTranslator {
  Q_OBJECT
 public:
  // Qt's text of each entry and the key of the table it is shown as. Every key carries its
  // "&": the menu's Alt letters, one of its own per entry in every language. Qt gives "Delete"
  // and "Select All" none; theirs are the ones other desktops use.
  struct Entry {
    std::string_view qtText;
    std::string_view key;
  };
  static constexpr std::array<Entry, 8> kEntries{{{"&Undo", "&Undo"},
                                                  {"&Redo", "&Redo"},
                                                  {"Cu&t", "Cu&t"},
                                                  {"&Copy", "&Copy"},
                                                  {"&Paste", "&Paste"},
                                                  {"Delete", "&Delete"},
                                                  {"Select All", "Select &All"},
                                                  {"Copy &Link Location", "Copy &Link Location"}}};

  explicit ToolkitTexts(std::shared_ptr<const TranslationMgr> translations, QObject* parent = nullptr);

  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }

 private:
  std::shared_ptr<const TranslationMgr> translations_;
};

}  // namespace app
