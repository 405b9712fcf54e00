/*
 * Each getter asks the process-wide engine anew and caches nothing, so an answer follows the
 * engine's state at that moment.
 */
#include "ProcessEngineApiAccess.h"

#include "Engine.h"
#include "EntryPoints.h"

namespace host {

QString ProcessEngineApiAccess::apiToken() const {
  return QString::fromStdString(engine::processEngine().apiToken());
}

int ProcessEngineApiAccess::apiPort() const { return engine::processEngine().apiPort(); }

bool ProcessEngineApiAccess::lanSharing() const { return engine::processEngine().settings().lanSharing; }

}  // namespace host
