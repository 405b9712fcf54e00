#pragma once
// Small secrets (the device identifier, the session id, the proxy password): in the user's
// keyring through QtKeychain when a Secret Service answers, else in a 0600 file of the private
// store directory. Values are held in memory; writes reach the backing store without waiting.
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

class SecretStore {
 public:
  struct Options {
    QString directory;
    bool tryKeychain = true;
    // How long start-up waits for the keyring to answer before it settles for the file.
    int keychainWaitMs = 3000;
    QString serviceName = "Quenby S5 Proxy";
    std::vector<std::string> items = {"uuid", "session", "ads_api_key"};
  };

  // Needs a QCoreApplication. Null with error set when neither store can be used.
  static std::unique_ptr<SecretStore> open(const Options& options, std::string& error);
  ~SecretStore();

  std::optional<std::string> value(const std::string& item) const;
  // Both return the file store's write error, empty on success (keyring writes report later
  // by falling back to the file).
  std::string setValue(const std::string& item, const std::string& value);
  std::string remove(const std::string& item);

  bool usesKeychain() const { return usesKeychain_; }

 private:
  SecretStore(Options options, bool usesKeychain, std::map<std::string, std::string> values);
  void writeKeychain(const std::string& item, const std::optional<std::string>& value);
  void fallBackToFile();
  std::string saveFile() const;
  QString filePath() const;

  Options options_;
  bool usesKeychain_;
  std::map<std::string, std::string> values_;
  std::unique_ptr<QObject> jobContext_;  // keychain replies arriving after destruction are dropped
};

}  // namespace app
