/*
 * Turns launch at login on and off by writing or deleting one .desktop file. setup() stores the
 * values, enable() formats and writes them, and disable() deletes the file. No separate on/off
 * state is kept: isEnabled() looks for the file. Its path is derived from the application name, so
 * a changed name points at another file.
 */
#include "utils/LaunchAtLogin.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace app {

namespace {

// Inside double quotes the Desktop Entry format reserves ", `, $ and \; the file's own string
// escaping then doubles every backslash once more.
QString quoteArgument(const QString& argument) {
  QString quoted;
  for (const QChar c : argument) {
    // The backslash goes in front of the reserved character: a quote is \" here and \\" after the
    // doubling below.
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += QLatin1Char('\\');
    quoted += c;
  }
  // Runs after the loop so that the backslashes added there are doubled too: one backslash in the
  // path is two by now and ends as four.
  quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  // Field codes start with "%"; a literal one is written twice.
  quoted.replace(QLatin1String("%"), QLatin1String("%%"));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Keys of a desktop entry are one line each: a line break would start a new key.
QString singleLine(QString text) {
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return text;
}

}  // namespace

void LaunchAtLogin::setup(const QString& appName, const QString& appPath, const QStringList& arguments,
                          const QString& autostartDir) {
  appName_ = appName;
  appPath_ = appPath;
  arguments_ = arguments;
  autostartDir_ = autostartDir.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart")
                      : autostartDir;
}

QString LaunchAtLogin::desktopFileName(const QString& appName) {
  QString name;
  for (const QChar c : appName.toLower()) {
    // A run of other characters gives a single dash: "../../etc/x" becomes "-etc-x", and the
    // trimming below leaves "etc-x".
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
      name += c;
    } else if (!name.endsWith(QLatin1Char('-'))) {
      name += QLatin1Char('-');
    }
  }
  while (name.endsWith(QLatin1Char('-'))) name.chop(1);
  while (name.startsWith(QLatin1Char('-'))) name.remove(0, 1);
  // A name such as "***" trims down to nothing, which would leave a bare ".desktop".
  return (name.isEmpty() ? QStringLiteral("application") : name) + QStringLiteral(".desktop");
}

QString LaunchAtLogin::desktopFilePath() const { return autostartDir_ + QLatin1Char('/') + desktopFileName(appName_); }

QString LaunchAtLogin::execLine(const QString& appPath, const QStringList& arguments) {
  QStringList parts{quoteArgument(appPath)};
  for (const QString& argument : arguments) parts.append(quoteArgument(argument));
  return singleLine(parts.join(QLatin1Char(' ')));
}

QString LaunchAtLogin::desktopEntry() const {
  // Both values go in through one arg() call, so a "%2" inside the name is not taken for the place
  // of the Exec value.
  return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\nX-GNOME-Autostart-enabled=true\n")
      .arg(singleLine(appName_), execLine(appPath_, arguments_));
}

bool LaunchAtLogin::isEnabled() const { return !appPath_.isEmpty() && QFile::exists(desktopFilePath()); }

std::optional<QString> LaunchAtLogin::enable() const {
  // Before setup() the directory is empty as well, and the path would be "/application.desktop".
  if (appPath_.isEmpty()) return QStringLiteral("launch at login is not set up");
  if (!QDir().mkpath(autostartDir_)) return QStringLiteral("cannot create %1").arg(autostartDir_);
  // QSaveFile writes to a temporary file and commit() renames it, so a failed write leaves an
  // earlier entry whole.
  QSaveFile file(desktopFilePath());
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  file.write(desktopEntry().toUtf8());
  if (!file.commit()) return file.errorString();
  QFile::setPermissions(desktopFilePath(), QFile::ReadOwner | QFile::WriteOwner);
  return std::nullopt;
}

std::optional<QString> LaunchAtLogin::disable() const {
  QFile file(desktopFilePath());
  // A file that is already gone counts as success, so disable() can be repeated.
  if (!file.exists() || file.remove()) return std::nullopt;
  return file.errorString();
}

}  // namespace app
