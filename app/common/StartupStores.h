#pragma once
// What start-up reads before the first screen: the file-backed store, opened once, and the
// saved language of the preferences store. Both live in the user's XDG directories.
#include <QString>

#include <optional>
#include <string>

#include "common/JsonResult.h"
#include "common/KeyValueFile.h"
#include "pages/home/model/SettingLanguageModel.h"
#include "utils/store/PreferencesStore.h"

namespace app {

struct StorePaths {
  QString preferences;
  QString fileStore;
  // $XDG_CONFIG_HOME/quenby-s5-proxy/preferences.ini and $XDG_DATA_HOME/quenby-s5-proxy/file_store.json
  static StorePaths standard();
};

class StartupStores {
 public:
  explicit StartupStores(const StorePaths& paths) : preferencesPath_(paths.preferences), fileStore_(paths.fileStore) {}

  // Both stores; the first error text, if any (a store that fails to open stays empty).
  std::optional<QString> open();

  // The stored "LanguageModel"; nullopt when none is stored, an error when its text does not
  // decode.
  JsonResult<std::optional<SettingLanguageModel>> languageModel() const;
  // "en" when nothing is saved or the saved language has no code.
  std::string startLocale() const;
  // A language the user chose in the application is saved and readable.
  bool languageChosen() const;

  // Valid once open() succeeded for it.
  bool hasPreferences() const { return preferences_ != nullptr; }
  PreferencesStore& preferences() { return *preferences_; }
  KeyValueFile& fileStore() { return fileStore_; }

 private:
  QString preferencesPath_;
  std::unique_ptr<PreferencesStore> preferences_;
  KeyValueFile fileStore_;
};

inline constexpr std::string_view kLanguageModelKey = "LanguageModel";

}  // namespace app
