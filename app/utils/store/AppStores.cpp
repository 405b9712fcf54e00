/*
 * Opens the secret store first, then builds the stores that use it and the preferences; if it
 * fails to open, the caller gets null.
 */
#include "utils/store/AppStores.h"

#include "utils/store/PrivateFiles.h"

namespace app {

std::unique_ptr<AppStores> AppStores::open(PreferencesStore& preferences, const Options& options, std::string& error) {
  std::unique_ptr<AppStores> stores(new AppStores(preferences));
  SecretStore::Options secretOptions;
  secretOptions.directory = options.secretDirectory.isEmpty() ? defaultStoreDirectory() : options.secretDirectory;
  secretOptions.tryKeychain = options.tryKeychain;
  stores->secrets_ = SecretStore::open(secretOptions, error);
  if (!stores->secrets_) return nullptr;
  // Config is handed a reference into secrets_, which is declared before config_ and so is
  // destroyed after it.
  stores->config_ = std::make_unique<Config>(preferences, *stores->secrets_, options.machineIdPaths);
  stores->localStorage_ = std::make_unique<LocalStorage>(preferences);
  return stores;
}

}  // namespace app
