/*
 * Loads an INI file into a map once and answers reads from that map. The setters change the map
 * and call changed(), which marks it dirty and starts a timer; when the timer fires, save() hands
 * a copy to the writer thread, which rewrites the file. flush() takes the same path at once and
 * then waits for the writer. The map, the flag and the timer have no lock, so the methods belong
 * on the thread that owns the store.
 */
#include "utils/store/PreferencesStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include "utils/Logger.h"
#include "utils/store/PrivateFiles.h"

namespace app {
namespace {

// allKeys() also lists keys inside groups, as group/key, so one flat map covers the whole file.
std::map<QString, QVariant> readAll(const QString& path) {
  const QSettings settings(path, QSettings::IniFormat);
  std::map<QString, QVariant> values;
  for (const QString& key : settings.allKeys()) values.emplace(key, settings.value(key));
  return values;
}

// Runs on the writer thread, with a copy of the values: the whole file is rewritten anyway.
void writeAll(const QString& path, const std::map<QString, QVariant>& values) {
  QSettings settings(path, QSettings::IniFormat);
  // setValue() only adds or replaces, so without this a key removed from the map would stay in the
  // file.
  settings.clear();
  for (const auto& [key, value] : values) settings.setValue(key, value);
  // Forces the write now; the status checked next would otherwise not cover it.
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    Logger::write(QStringLiteral("preferences not saved to %1").arg(path), true);
  }
}

}  // namespace

std::unique_ptr<PreferencesStore> PreferencesStore::open(const QString& path) {
  if (!ensurePrivateDirectory(QFileInfo(path).absolutePath())) return nullptr;
  // QSettings saves through a temporary file that takes over the permissions of the file it
  // replaces: a 0600 file from the start keeps every later save 0600.
  if (!ensurePrivateFile(path)) return nullptr;
  return std::unique_ptr<PreferencesStore>(new PreferencesStore(path, readAll(path)));
}

PreferencesStore::PreferencesStore(const QString& path, std::map<QString, QVariant> values)
    : path_(path), values_(std::move(values)) {
  writer_.setMaxThreadCount(1);
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &PreferencesStore::save);
  if (auto* application = QCoreApplication::instance()) {
    connect(application, &QCoreApplication::aboutToQuit, this, &PreferencesStore::flush);
  }
}

PreferencesStore::~PreferencesStore() { flush(); }

// Only the exact texts written by setBool() count: a stored "1" or "TRUE" gives nullopt, just like
// a missing key.
std::optional<bool> PreferencesStore::boolValue(const char* key) const {
  const auto text = textValue(key);
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

std::optional<long long> PreferencesStore::intValue(const char* key) const {
  const auto found = values_.find(QString::fromUtf8(key));
  if (found == values_.end()) return std::nullopt;
  bool ok = false;
  // The whole text must be a number in range: "31000" gives 31000, while "31000x" or an empty text
  // gives nullopt.
  const long long number = found->second.toString().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return number;
}

std::optional<std::string> PreferencesStore::textValue(const char* key) const {
  const auto found = values_.find(QString::fromUtf8(key));
  if (found == values_.end()) return std::nullopt;
  return found->second.toString().toStdString();
}

void PreferencesStore::setBool(const char* key, bool value) {
  values_[QString::fromUtf8(key)] = value ? QStringLiteral("true") : QStringLiteral("false");
  changed();
}

void PreferencesStore::setInt(const char* key, long long value) {
  values_[QString::fromUtf8(key)] = QString::number(value);
  changed();
}

void PreferencesStore::setText(const char* key, const std::string& value) {
  values_[QString::fromUtf8(key)] = QString::fromStdString(value);
  changed();
}

void PreferencesStore::remove(const char* key) {
  // Removing an absent key changes nothing, so it causes no save.
  if (values_.erase(QString::fromUtf8(key)) == 0) return;
  changed();
}

bool PreferencesStore::contains(const char* key) const { return values_.count(QString::fromUtf8(key)) > 0; }

QString PreferencesStore::filePath() const { return path_; }

void PreferencesStore::changed() {
  dirty_ = true;
  // A running timer is not restarted, so steady writes cannot postpone the save: writes at 0, 200
  // and 400 ms go out together at about 500 ms.
  if (!saveTimer_.isActive()) saveTimer_.start();
}

void PreferencesStore::save() {
  saveTimer_.stop();
  if (!dirty_) return;
  dirty_ = false;
  // The lambda owns its copies, so setters may change values_ while the writer is still busy.
  writer_.start([path = path_, values = values_] { writeAll(path, values); });
}

void PreferencesStore::flush() {
  save();
  // Needed even when save() found nothing dirty, because an earlier save may still be running.
  writer_.waitForDone();
}

}  // namespace app
