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
  // The keys of the table that Qt's texts are shown as (the texts without their mnemonic "&").
  static constexpr std::array<std::string_view, 8> kKeys{"Undo", "Redo",   "Cut",        "Copy",
                                                         "Paste", "Delete", "Select All", "Copy Link Location"};

  explicit ToolkitTexts(std::shared_ptr<const TranslationMgr> translations, QObject* parent = nullptr);

  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }

 private:
  std::shared_ptr<const TranslationMgr> translations_;
};

}  // namespace app
