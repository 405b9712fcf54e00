/*
 * Redirects the home and XDG directories to a temporary directory and opens stores inside it. A
 * TemporaryHome must exist before openStores() is called and must outlive the stores, whose files
 * lie in its directory. The environment is shared by the whole process, so two homes must not be
 * alive at once.
 */
#include "utils/store/StoreTestSupport.h"

#include "utils/TestApplication.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

namespace app::testing {

void ensureCoreApplication() { testApplication<QCoreApplication>(); }

QByteArray fileContent(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

TemporaryHome::TemporaryHome() {
  ensureCoreApplication();
  if (const char* home = std::getenv("HOME")) savedHome_ = home;
  const QByteArray root = dir_.path().toUtf8();
  qputenv("HOME", root);
  // An XDG variable that is already set takes precedence over HOME, so changing HOME alone might
  // not redirect the settings.
  qputenv("XDG_CONFIG_HOME", root + "/config");
  qputenv("XDG_DATA_HOME", root + "/data");
  qputenv("XDG_CACHE_HOME", root + "/cache");
}

TemporaryHome::~TemporaryHome() { qputenv("HOME", QByteArray::fromStdString(savedHome_)); }

// Has to match what defaultStoreDirectory() yields with the XDG_CONFIG_HOME set above.
QString TemporaryHome::storeDirectory() const { return dir_.path() + "/config/quenby-s5-proxy"; }

std::string TemporaryHome::writeMachineId(const std::string& id) const {
  const QString path = dir_.path() + "/machine-id";
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(id + "\n"));
  return path.toStdString();
}

TestStores openStores(const TemporaryHome& home, std::vector<std::string> machineIdPaths) {
  TestStores opened;
  opened.preferences = PreferencesStore::open(home.storeDirectory() + "/preferences.ini");
  EXPECT_TRUE(opened.preferences);
  // EXPECT_TRUE records a failure but does not stop, and the pointer is dereferenced below.
  if (!opened.preferences) return opened;
  AppStores::Options options;
  options.tryKeychain = false;
  options.machineIdPaths = std::move(machineIdPaths);
  std::string error;
  opened.stores = AppStores::open(*opened.preferences, options, error);
  EXPECT_TRUE(opened.stores) << error;
  return opened;
}

unsigned permissionBits(const QString& path) {
  struct stat info {};
  if (::stat(path.toLocal8Bit().constData(), &info) != 0) return 0;
  // Drops the file type bits: a regular file's mode 0100600 becomes 0600.
  return info.st_mode & 0777;
}

}  // namespace app::testing
