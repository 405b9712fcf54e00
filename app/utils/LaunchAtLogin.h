#pragma once
// Launch at login through the XDG autostart directory: a .desktop file there starts the
// application when the user's session starts. Set-up only remembers the name and path; the
// file is written or removed only when the settings switch asks.
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

class LaunchAtLogin {
 public:
  // autostartDir empty: $XDG_CONFIG_HOME/autostart (or ~/.config/autostart).
  void setup(const QString& appName, const QString& appPath, const QStringList& arguments = {},
             const QString& autostartDir = {});

  bool isEnabled() const;
  // The error text when the file cannot be written or removed.
  std::optional<QString> enable() const;
  std::optional<QString> disable() const;

  QString desktopFilePath() const;
  // The Exec value: the program and its arguments quoted as the Desktop Entry format wants.
  static QString execLine(const QString& appPath, const QStringList& arguments);
  // A lower-case file name made of letters, digits and "-", never a path.
  static QString desktopFileName(const QString& appName);

 private:
  QString desktopEntry() const;

  QString appName_;
  QString appPath_;
  QStringList arguments_;
  QString autostartDir_;
};

}  // namespace app
