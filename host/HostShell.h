#pragma once
// Everything the executable sets up between the Qt application object and the event loop:
// the window with its channels, the registry of long-lived objects and the application.
#include <QString>

#include <memory>

#include "EngineTokenFile.h"
#include "MainHostWindow.h"
#include "common/AppStartup.h"
#include "common/ObjectRegistry.h"

namespace host {

class HostShell {
 public:
  // Sets the application's name and version; the window and its channels exist afterwards.
  HostShell();
  ~HostShell();

  // Runs the application's start-up in the window; false with error set when it cannot.
  bool start(const app::StartupOptions& options, app::StartupError& error);
  // The development default until the settings file exists; QUENBY_SUPPORT_EMAIL overrides it.
  static app::StartupOptions defaultOptions();

  MainHostWindow& window() { return *window_; }
  app::ObjectRegistry& registry() { return registry_; }
  app::MyApp* root() { return root_; }

 private:
  app::ObjectRegistry registry_;
  std::unique_ptr<MainHostWindow> window_;
  app::MyApp* root_ = nullptr;
  std::unique_ptr<EngineTokenFile> tokenFile_ = EngineTokenFile::fromEnvironment();
};

}  // namespace host
