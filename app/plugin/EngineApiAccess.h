#pragma once
// What the application needs to call the engine's local API: the port it serves on and the
// per-run token it asks callers for. The host hands it over in-process; it never travels
// through a file or the channel.
#include <QString>

namespace app {

class EngineApiAccess {
 public:
  virtual ~EngineApiAccess() = default;
  // Empty until the engine has started; a new one for every start.
  virtual QString apiToken() const = 0;
  // 0 until the engine has started.
  virtual int apiPort() const = 0;
  // Whether other machines may use the engine (LAN sharing): only then do its extraction
  // endpoints answer at the device's own address.
  virtual bool lanSharing() const = 0;
};

}  // namespace app
