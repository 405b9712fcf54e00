#include "pages/home/viewModel/HomeSettingViewModel.h"

#include "utils/store/Config.h"
#include "utils/store/PreferenceKeys.h"
#include "utils/store/PreferencesStore.h"

namespace app {

std::string HomeSettingViewModel::portSetting(const char* key, const char* fallback) {
  const auto stored = preferences_.textValue(key);
  if (stored && !stored->empty()) return *stored;
  preferences_.setText(key, fallback);
  return fallback;
}

void HomeSettingViewModel::initializeSettings() {
  beginPortController.set(portSetting(prefs::kBeginPort, kDefaultBeginPort));
  endPortController.set(portSetting(prefs::kEndPort, kDefaultEndPort));
  limitCountryController.set(preferences_.textValue(prefs::kLimitCountry).value_or(""));
  const auto saved = config_.getLanguageModel();
  if (!saved) return;
  languageList.update([&](std::vector<SettingLanguageModel>& list) {
    for (auto& language : list) language.isSelected = language.code == saved->code;
  });
}

}  // namespace app
