/*
 * Looks each service up in the registry at every call and keeps no pointer to it; toast passes its
 * key through translated before showing it.
 */
#include "common/RegistryTexts.h"

#include "TranslationMgr.h"

namespace app {

std::string translated(ObjectRegistry& registry, std::string_view key) {
  const auto translations = registry.find<TranslationMgr>();
  return translations ? translations->tr(key) : std::string(key);
}

void toast(ObjectRegistry& registry, ToastKind kind, std::string_view key, int milliseconds) {
  if (const auto toaster = registry.find<Toaster>()) {
    toaster->showToast(kind, QString::fromStdString(translated(registry, key)), milliseconds);
  }
}

}  // namespace app
