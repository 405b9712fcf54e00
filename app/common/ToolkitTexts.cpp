#include "common/ToolkitTexts.h"

#include <algorithm>
#include <cstring>

#include "TranslationMgr.h"

namespace app {
namespace {

// The classes whose standard context menus a customer meets: the one-line fields and the
// multi-line ones (remarks, feedback, the message centre's text).
bool isTextFieldMenu(const char* context) {
  return context != nullptr &&
         (std::strcmp(context, "QLineEdit") == 0 || std::strcmp(context, "QWidgetTextControl") == 0);
}

}  // namespace

ToolkitTexts::ToolkitTexts(std::shared_ptr<const TranslationMgr> translations, QObject* parent)
    : QTranslator(parent), translations_(std::move(translations)) {}

QString ToolkitTexts::translate(const char* context, const char* sourceText, const char*, int) const {
  if (!isTextFieldMenu(context) || sourceText == nullptr) return {};
  const auto entry = std::find_if(kEntries.begin(), kEntries.end(),
                                  [sourceText](const Entry& each) { return each.qtText == sourceText; });
  if (entry == kEntries.end()) return {};
  return QString::fromStdString(translations_->tr(entry->key));
}

}  // namespace app
