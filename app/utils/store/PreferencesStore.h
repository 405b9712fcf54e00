#pragma once
// Typed key-value preferences in an INI file (QSettings format), 0600 in a 0700 directory.
// Reads and writes work on the values held in memory, so every read sees the last write at
// once and no write waits for the disk: writes are coalesced and saved by a writer thread a
// moment later, and whatever is still unsaved is saved when the application quits or the
// store goes.
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace app {

class PreferencesStore : public QObject {
  Q_OBJECT
 public:
  // How long writes gather before one save.
  static constexpr int kSaveDelayMs = 500;

  // The INI file at path; its directory is made 0700 when missing. Null when the directory or
  // the file cannot be made private.
  static std::unique_ptr<PreferencesStore> open(const QString& path);
  ~PreferencesStore() override;

  std::optional<bool> boolValue(const char* key) const;
  std::optional<long long> intValue(const char* key) const;
  std::optional<std::string> textValue(const char* key) const;

  void setBool(const char* key, bool value);
  void setInt(const char* key, long long value);
  void setText(const char* key, const std::string& value);
  void remove(const char* key);
  bool contains(const char* key) const;

  QString filePath() const;
  // Saves what is unsaved and waits until it is on disk (quit, tests).
  void flush();

 private:
  PreferencesStore(const QString& path, std::map<QString, QVariant> values);
  void changed();
  void save();

  QString path_;
  std::map<QString, QVariant> values_;
  bool dirty_ = false;
  QTimer saveTimer_;
  QThreadPool writer_;  // one thread: saves reach the disk in the order they were made
};

}  // namespace app
