#include "utils/store/PreferencesStore.h"

#include <QFileInfo>

#include "utils/store/PrivateFiles.h"

namespace app {

std::unique_ptr<PreferencesStore> PreferencesStore::open(const QString& path) {
  if (!ensurePrivateDirectory(QFileInfo(path).absolutePath())) return nullptr;
  // QSettings saves through a temporary file that takes over the permissions of the file it
  // replaces: a 0600 file from the start keeps every later save 0600.
  if (!ensurePrivateFile(path)) return nullptr;
  return std::unique_ptr<PreferencesStore>(new PreferencesStore(path));
}

PreferencesStore::PreferencesStore(const QString& path)
    : path_(path), settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

std::optional<bool> PreferencesStore::boolValue(const char* key) const {
  const QVariant value = settings_->value(key);
  if (!value.isValid()) return std::nullopt;
  const QString text = value.toString();
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

std::optional<long long> PreferencesStore::intValue(const char* key) const {
  const QVariant value = settings_->value(key);
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  const long long number = value.toString().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return number;
}

std::optional<std::string> PreferencesStore::textValue(const char* key) const {
  const QVariant value = settings_->value(key);
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void PreferencesStore::setBool(const char* key, bool value) {
  settings_->setValue(key, value ? "true" : "false");
  flush();
}

void PreferencesStore::setInt(const char* key, long long value) {
  settings_->setValue(key, QString::number(value));
  flush();
}

void PreferencesStore::setText(const char* key, const std::string& value) {
  settings_->setValue(key, QString::fromStdString(value));
  flush();
}

void PreferencesStore::remove(const char* key) {
  settings_->remove(key);
  flush();
}

bool PreferencesStore::contains(const char* key) const { return settings_->contains(key); }

QString PreferencesStore::filePath() const { return path_; }

void PreferencesStore::flush() { settings_->sync(); }

}  // namespace app
