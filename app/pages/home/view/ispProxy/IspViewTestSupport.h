#pragma once
// What the ISP page's widget tests share: the application object made before the sandbox's
// core one, and the compiled-in texts.
#include <QApplication>
#include <QString>

#include <string_view>

#include "TranslationMgr.h"
#include "utils/TestApplication.h"

namespace app::testing {

inline TranslationMgr& ispTranslations() {
  static TranslationMgr mgr = [] {
    std::string error;
    return std::move(*TranslationMgr::fromEmbeddedTables("help@quenby.test", error));
  }();
  return mgr;
}

inline QString ispTr(std::string_view key) { return QString::fromStdString(ispTranslations().tr(key)); }

// A base listed before the fixture that builds the sandbox world.
struct WidgetApplication {
  WidgetApplication() { testApplication<QApplication>(); }
};

}  // namespace app::testing
