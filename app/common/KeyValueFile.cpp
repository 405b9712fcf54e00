/*
 * Loads a JSON object from disk into memory and writes it back whole. Changes made in between
 * reach the file only through save(), and both directions report failure as a text, with nullopt
 * for success.
 */
#include "common/KeyValueFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace app {

std::optional<QString> KeyValueFile::open() {
  // Cleared first, so every early return below leaves an empty store rather than old values.
  values_.clear();
  QFile file(path_);
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("%1: %2").arg(path_, file.errorString());
  const QByteArray bytes = file.readAll();
  // With an error code, parse reports bad text here instead of throwing.
  boost::system::error_code ec;
  boost::json::value parsed = boost::json::parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), ec);
  if (ec) return QStringLiteral("%1: %2").arg(path_, QString::fromStdString(ec.message()));
  if (!parsed.is_object()) return QStringLiteral("%1: not a JSON object").arg(path_);
  values_ = std::move(parsed.as_object());
  return std::nullopt;
}

std::optional<std::string> KeyValueFile::text(std::string_view key) const {
  const boost::json::value* found = value(key);
  if (found == nullptr || !found->is_string()) return std::nullopt;
  return std::string(found->as_string());
}

std::optional<QString> KeyValueFile::save() const {
  const QString dir = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(dir)) return QStringLiteral("cannot create %1").arg(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Writes to a temporary file that replaces the old one at commit, so a failure before that keeps
  // the previous contents.
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("%1: %2").arg(path_, file.errorString());
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  file.write(QByteArray::fromStdString(boost::json::serialize(values_)));
  // A failed write also surfaces here, which is why write's own result is not checked.
  if (!file.commit()) return QStringLiteral("%1: %2").arg(path_, file.errorString());
  return std::nullopt;
}

}  // namespace app
