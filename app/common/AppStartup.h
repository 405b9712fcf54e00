#pragma once
// The application's start inside the host's window: stores, launch-at-login set-up, the
// window's size, the start language and the root.
#include <QWidget>

#include <memory>

#include "QuenbyVersion.h"

#include "common/MyApp.h"
#include "common/ObjectRegistry.h"
#include "common/StartupStores.h"
#include "utils/LaunchAtLogin.h"
#include "utils/store/AppStores.h"

namespace app {

struct StartupOptions {
  StorePaths stores = StorePaths::standard();
  QString supportEmail;
  QString autostartDir;  // empty: the user's XDG autostart directory
  AppStores::Options secrets;
  // Sent as the "version" header; the version name is the application's version.
  QString buildNumber = QStringLiteral(QUENBY_BUILD_NUMBER);
};

// Why a start failed: in English for standard error, and in the start language for the
// dialog that tells a user who started the application from the menu.
struct StartupError {
  QString reason;
  QString shownTitle;
  QString shownReason;
};

// Runs the start-up in order, puts the root into window and starts the two controllers (the
// home controller's start-up signs in again or opens the login dialog). Null with the error
// when the translations or the stores cannot be loaded or a service address is refused:
// nothing is started then, and the window stays hidden.
struct AppStartup {
  static MyApp* run(QWidget& window, ObjectRegistry& registry, const StartupOptions& options, StartupError& error);
};

}  // namespace app
