#pragma once
// The application's stored state is private to the user: its directory is 0700, its files 0600.
#include <QByteArray>
#include <QString>

namespace app {

// $XDG_CONFIG_HOME/quenby-s5-proxy (by default ~/.config/quenby-s5-proxy).
QString defaultStoreDirectory();

// Creates the directory when missing and narrows it to 0700. False when it cannot be made.
bool ensurePrivateDirectory(const QString& path);

// Creates an empty 0600 file when none exists, or narrows an existing one to 0600.
bool ensurePrivateFile(const QString& path);

// Replaces the file's content in one step (a crash leaves the old or the new content, never a
// mix), as a 0600 file. Returns an error text, empty on success.
QString writePrivateFileAtomically(const QString& path, const QByteArray& content);

}  // namespace app
