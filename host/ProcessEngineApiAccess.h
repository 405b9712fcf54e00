#pragma once
// The in-process engine's API port and per-run token, handed to the application directly.
#include "plugin/EngineApiAccess.h"

namespace host {

class ProcessEngineApiAccess : public app::EngineApiAccess {
 public:
  QString apiToken() const override;
  int apiPort() const override;
  bool lanSharing() const override;
};

}  // namespace host
