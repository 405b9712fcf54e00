#pragma once
// The typed preferences of the application (the `config` functions) and the device
// identifier. Every call completes at once: the values live in memory and reach disk without
// the caller waiting on anything but a small local write.
#include <optional>
#include <string>
#include <vector>

#include "pages/home/model/SettingLanguageModel.h"
#include "pages/login/model/LoginModel.h"
#include "utils/store/PreferencesStore.h"
#include "utils/store/SecretStore.h"

namespace app {

class Config {
 public:
  Config(PreferencesStore& preferences, SecretStore& secrets,
         std::vector<std::string> machineIdPaths = {"/etc/machine-id", "/var/lib/dbus/machine-id"});

  bool getIsLogin() const;
  void saveIsLogin(bool value);

  // The session id and the proxy password are kept in the secret store; the preference holds
  // the rest of the model, and this reads the two back into it. A null model removes both.
  std::optional<LoginModel> getLoginModel() const;
  // The secret store's write error, empty on success.
  std::string saveLoginModel(const std::optional<LoginModel>& model);

  // Null also for a stored text that no longer decodes: the caller then uses "en".
  std::optional<SettingLanguageModel> getLanguageModel() const;
  void saveLanguageModel(const SettingLanguageModel& model);

  bool getIsFirstInstallation() const;
  void saveIsFirstInstallation();
  bool getFirstGuide() const;
  void saveFirstGuide();
  bool getTestFirstGuide() const;
  void saveTestFirstGuide();
  bool getNoRemindGoogleAuthenticator() const;
  void saveNoRemindGoogleAuthenticator();
  bool getNoShowUnFavoriteAlert() const;
  void saveNoShowUnFavoriteAlert(bool value);

  std::string getAdsApiDomain() const;
  void saveAdsApiDomain(const std::string& text);
  std::string getBitApiDomain() const;
  void saveBitApiDomain(const std::string& text);
  // AdsPower's local API key, sent as its bearer header when set; kept with the secrets.
  std::string getAdsApiKey() const;
  // The secret store's write error, empty on success. An empty key removes it.
  std::string saveAdsApiKey(const std::string& key);

  // The stored texts, the empty text when absent; written only by the settings page.
  std::string getBeginPort() const;
  std::string getEndPort() const;

  long long getStaticDirectConnectionFormat() const;
  void saveStaticDirectConnectionFormat(long long value);

  // The keychain item "uuid", created from the machine id on first use; null (and nothing
  // stored) on a machine without a machine id.
  std::optional<std::string> deviceIdentifier();

  PreferencesStore& preferences() { return preferences_; }

 private:
  bool flag(const char* key, bool fallback) const;

  PreferencesStore& preferences_;
  SecretStore& secrets_;
  std::vector<std::string> machineIdPaths_;
};

}  // namespace app
