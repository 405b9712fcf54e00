#pragma once
// The state of the "Settings" mode and its operations: the local port range (which the running
// engine takes over at once), the country limit, the proxy-list freeze time, the
// direct-connection copy format, the anti-detect browsers' addresses, launch at login, the
// selected pane and the language switch. The home controller owns it; everything runs on the
// GUI thread, and answers that arrive after it is gone are dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Observable.h"
#include "common/Toaster.h"
#include "pages/home/model/LocationModels.h"
#include "pages/home/model/PortForwardModel.h"
#include "pages/home/model/SettingLanguageModel.h"

namespace app {

class AppStores;
class HomeSearchViewModel;
class KeyValueFile;
class ObjectRegistry;
class PortForwardBook;
class Request;

class HomeSettingViewModel {
 public:
  using PortList = std::vector<PortForwardModel>;
  // Receives the rebuilt port-forward list once the range is stored and in force.
  using PortListDone = std::function<void(const PortList&)>;

  static constexpr const char* kDefaultBeginPort = "30000";
  static constexpr const char* kDefaultEndPort = "30049";
  static constexpr int kLowestBeginPort = 1025;
  static constexpr int kHighestPort = 65535;
  static constexpr int kMostPorts = 500;
  static constexpr int kMostFreezeHours = 48;
  static constexpr int kApiDomainToastMilliseconds = 1000;
  // Shown before an anti-detect browser address on another machine is saved.
  static constexpr const char* kRemoteApiDomainWarning =
      "This address is not on this computer: the browser profiles' proxy settings would be sent to another machine. "
      "Save it anyway?";
  // Shown when the running engine could not take the new range over.
  static constexpr const char* kRestartForPortRange = "The new port range takes effect after the application restarts";

  // What a Save of an anti-detect browser's address came to.
  enum class ApiDomainSave { saved, refused, needsConfirmation };
  // What "Used" of the port range came to: refused with a message, waiting for the user to
  // agree that bound ports outside the range are freed, or on its way to the engine.
  enum class PortRangeSave { refused, needsConfirmation, applying };
  // Asked before a new range frees bound ports; the count follows it.
  static constexpr const char* kRangeFreesPorts = "Bound ports outside the new range will be freed:";

  // Format 1, 2 or 3 as the settings and the direct-connection dialog show it; "" otherwise.
  static const char* staticFormatText(long long format);
  // The text a direct-connection copy puts on the clipboard in that format (1 when unknown).
  static std::string directConnectionText(long long format, const std::string& forward, const std::string& account,
                                          const std::string& password);
  // Codes that may reach the locale and the "lang" header: 2 to 10 of A-Z, a-z, "_" and "-".
  static bool isUsableLanguageCode(const std::string& code);

  HomeSettingViewModel(ObjectRegistry& registry, AppStores& stores, KeyValueFile& fileStore,
                       HomeSearchViewModel& search, PortForwardBook& portForwards);
  ~HomeSettingViewModel();

  // The stored port range (a missing or empty end is stored as its default), the country limit
  // and the saved language's mark in languageList.
  void initializeSettings();
  // The service's languages, with a code that is not usable left out and the saved one marked.
  void setLanguageList(std::vector<SettingLanguageModel> languages);
  // Marks the saved language in languageList; with none saved, the one the window speaks.
  void markShownLanguage();

  // Validates the range of the two port fields and moves the running engine to it; once the
  // engine took it (or does not run yet), stores it and rebuilds the port-forward list. A
  // range that fails the checks stays in the fields beside its message; one the engine
  // refuses changes nothing, and the fields show the range in effect again. Bound ports
  // outside the range are freed, in the engine and the list, only with confirmedFrees. done
  // runs only when the range was stored.
  PortRangeSave portUpdateUsed(PortListDone done = {}, bool confirmedFrees = false);
  // The range the engine and the port-forward list go by: what "Used" stored last, or the
  // defaults. Every reader but the settings pane takes these: the fields may hold an edit.
  std::string beginPortInEffect() const;
  std::string endPortInEffect() const;
  // How many bound ports of the port-forward list lie outside the range of the two fields.
  int boundPortsOutsideFields() const;
  // The two port fields show the range in effect again: on a new settings pane, after the
  // engine's refusal, or when the user keeps the bound ports that a new range would free.
  void showPortRangeInEffect();
  // countries: every country of the loaded option lists. A refused limit leaves the field
  // showing the limit in effect.
  void limitCountryUsed(const std::vector<CountryModel>& countries);
  void setFreezeTime();
  void selectLanguage(const SettingLanguageModel& language);
  // A click on a row of the language dialog: the switch, and that row marked alone.
  void pickLanguage(std::size_t index);
  // Row 1 to 3 of the format dropdown.
  void selectStaticFormat(int format);
  // http and https addresses only; one whose host is not this machine needs confirmedRemote
  // (the user has seen kRemoteApiDomainWarning). An empty text restores the default address.
  ApiDomainSave saveAdsApiDomain(bool confirmedRemote = false);
  ApiDomainSave saveBitApiDomain(bool confirmedRemote = false);
  // The address field shows the stored address again: after a refusal, or when the user keeps
  // the address this machine uses.
  void showApiDomainInEffect(bool ads);
  // AdsPower's optional API key, kept with the secrets; an empty text removes it. False (with
  // a message) when the secret store refused it.
  bool saveAdsApiKey();
  // Turns launch at login over and shows the state read back.
  void toggleLaunchAtStartup();

  // Fields, in the order the settings panes know them.
  Observable<std::string> beginPortController;
  Observable<std::string> endPortController;
  Observable<std::string> limitCountryController;
  Observable<std::string> freezeTimeController;
  Observable<std::string> bitApiDomainController;
  Observable<std::string> adsApiDomainController;
  Observable<std::string> adsApiKeyController;
  Observable<std::vector<SettingLanguageModel>> languageList;
  Observable<bool> isLaunchAtStartup{false};
  Observable<bool> isLaunchHover{false};
  Observable<bool> isShowFormatView{false};
  int staticFormat = 1;
  // 0 "General Setting", 1 "Detection Settings".
  Observable<int> settingPageIndex{0};
  Observable<std::string> staticFormatController;

 private:
  struct PortRangeEdit {
    std::string beginText, endText;
    long long begin = 0, end = 0;
  };
  // The range of the two fields, or nullopt after its refusal was shown.
  std::optional<PortRangeEdit> validPortRange();
  void applyPortRange(const PortRangeEdit& range, PortListDone done);
  void onPortRangeAnswer(const PortRangeEdit& range, const std::optional<int>& unusable, const PortListDone& done);
  void storePortRange(const PortRangeEdit& range);
  ApiDomainSave saveApiDomain(bool ads, bool confirmedRemote);
  void retranslateStaticIpType();
  std::string portSetting(const char* key, const char* fallback);
  std::string portInEffect(const char* key, const char* fallback) const;
  std::string translated(const std::string& key) const;
  // key is looked up in the translation table.
  void toast(ToastKind kind, const std::string& key, int milliseconds = Toaster::kToastMilliseconds);
  // text is shown as it is.
  void showAsWritten(ToastKind kind, const std::string& text, int milliseconds = Toaster::kToastMilliseconds);

  ObjectRegistry& registry_;
  AppStores& stores_;
  KeyValueFile& fileStore_;
  HomeSearchViewModel& search_;
  PortForwardBook& portForwards_;
  std::unique_ptr<Request> pcRequest_;
  // Answers of the engine and the service check it before they touch this object.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
