#pragma once
// The application's start inside the host's window: stores, launch-at-login set-up, the
// window's size, the start language and the root.
#include <QWidget>

#include <memory>

#include "common/MyApp.h"
#include "common/ObjectRegistry.h"
#include "common/StartupStores.h"
#include "utils/LaunchAtLogin.h"

namespace app {

struct StartupOptions {
  StorePaths stores = StorePaths::standard();
  QString supportEmail;
  QString autostartDir;  // empty: the user's XDG autostart directory
};

// Runs the start-up in order and puts the root into window; the error text when the
// translations cannot be loaded (nothing is started then).
struct AppStartup {
  static MyApp* run(QWidget& window, ObjectRegistry& registry, const StartupOptions& options, QString& error);
};

}  // namespace app
