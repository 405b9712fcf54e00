#pragma once
// Typed key-value preferences on QSettings, in a 0600 file of a 0700 directory.
// Reads see every earlier write of this run at once; each write is flushed to disk before it
// returns, so a crash loses nothing already saved.
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace app {

class PreferencesStore {
 public:
  // The INI file at path; its directory is made 0700 when missing. Null when the directory or
  // the file cannot be made private.
  static std::unique_ptr<PreferencesStore> open(const QString& path);

  std::optional<bool> boolValue(const char* key) const;
  std::optional<long long> intValue(const char* key) const;
  std::optional<std::string> textValue(const char* key) const;

  void setBool(const char* key, bool value);
  void setInt(const char* key, long long value);
  void setText(const char* key, const std::string& value);
  void remove(const char* key);
  bool contains(const char* key) const;

  QString filePath() const;

 private:
  explicit PreferencesStore(const QString& path);
  void flush();

  QString path_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace app
