#include "utils/store/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace app {
namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerDirectory =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace

QString defaultStoreDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/quenby-s5-proxy";
}

bool ensurePrivateDirectory(const QString& path) {
  if (!QDir().mkpath(path)) return false;
  return QFile::setPermissions(path, kOwnerDirectory);
}

bool ensurePrivateFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) {
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.close();
  }
  return file.setPermissions(kOwnerFile);
}

QString writePrivateFileAtomically(const QString& path, const QByteArray& content) {
  // The temporary file inherits the permissions of the file it replaces, so narrowing the
  // target first keeps the content private from its first byte on disk.
  if (!ensurePrivateFile(path)) return "cannot create " + path;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(content) != content.size()) return file.errorString();
  if (!file.setPermissions(kOwnerFile)) return "cannot narrow the permissions of " + path;
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace app
