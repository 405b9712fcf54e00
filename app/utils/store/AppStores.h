#pragma once
// The stores behind the `config` and `local_storage` functions: the preferences (opened by
// start-up with the file-backed store), the secret store and the device identifier.
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "utils/store/Config.h"
#include "utils/store/LocalStorage.h"
#include "utils/store/PreferencesStore.h"
#include "utils/store/SecretStore.h"

namespace app {

class AppStores {
 public:
  struct Options {
    QString secretDirectory = {};  // empty: the default store directory
    bool tryKeychain = true;
    std::vector<std::string> machineIdPaths = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
  };

  // Needs a QCoreApplication; preferences must outlive the result. Null with error set when the
  // secret store cannot be opened.
  static std::unique_ptr<AppStores> open(PreferencesStore& preferences, const Options& options, std::string& error);

  Config& config() { return *config_; }
  LocalStorage& localStorage() { return *localStorage_; }
  SecretStore& secrets() { return *secrets_; }
  PreferencesStore& preferences() { return preferences_; }

 private:
  explicit AppStores(PreferencesStore& preferences) : preferences_(preferences) {}

  PreferencesStore& preferences_;
  std::unique_ptr<SecretStore> secrets_;
  std::unique_ptr<Config> config_;
  std::unique_ptr<LocalStorage> localStorage_;
};

}  // namespace app
