#pragma once
// A QCoreApplication for the test program and a private temporary home per test: HOME and
// the XDG directories point into it, so no test reads or writes the user's real settings.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "utils/store/AppStores.h"

namespace app::testing {

void ensureCoreApplication();

class TemporaryHome {
 public:
  TemporaryHome();
  ~TemporaryHome();
  QString path() const { return dir_.path(); }
  QString storeDirectory() const;
  // A machine-id file with this content, for a stable device identifier.
  std::string writeMachineId(const std::string& id) const;

 private:
  QTemporaryDir dir_;
  std::string savedHome_;
};

// The preferences and the stores over them, in the temporary home, never the keyring (the
// tests' session has none).
struct TestStores {
  std::unique_ptr<PreferencesStore> preferences;
  std::unique_ptr<AppStores> stores;
  AppStores* operator->() const { return stores.get(); }
  explicit operator bool() const { return stores != nullptr; }
};
TestStores openStores(const TemporaryHome& home, std::vector<std::string> machineIdPaths = {});

// The whole file, or nothing when it cannot be read.
QByteArray fileContent(const QString& path);

// The permission bits of a path, as 0600.
unsigned permissionBits(const QString& path);

}  // namespace app::testing
