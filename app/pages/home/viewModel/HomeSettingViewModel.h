#pragma once
// The state of the "Settings" mode that the home controller fills at start-up: the local port
// range, the country limit, the anti-detect browsers' addresses, launch at login, the
// direct-connection format and the selectable languages.
#include <string>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/SettingLanguageModel.h"

namespace app {

class Config;
class PreferencesStore;

class HomeSettingViewModel {
 public:
  static constexpr const char* kDefaultBeginPort = "30000";
  static constexpr const char* kDefaultEndPort = "30049";

  HomeSettingViewModel(PreferencesStore& preferences, Config& config) : preferences_(preferences), config_(config) {}

  // The stored port range (a missing or empty end is stored as its default), the country limit
  // and the saved language's mark in languageList.
  void initializeSettings();

  Observable<std::string> beginPortController;
  Observable<std::string> endPortController;
  Observable<std::string> limitCountryController;
  Observable<std::string> bitApiDomainController;
  Observable<std::string> adsApiDomainController;
  Observable<std::vector<SettingLanguageModel>> languageList;
  Observable<bool> isLaunchAtStartup{false};
  Observable<bool> isShowFormatView{false};
  Observable<std::string> staticFormatController;

 private:
  std::string portSetting(const char* key, const char* fallback);

  PreferencesStore& preferences_;
  Config& config_;
};

}  // namespace app
